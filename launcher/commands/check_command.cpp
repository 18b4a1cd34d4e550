// tml check [--repair]: every file of the home read and what is wrong listed, by file and
// record; --repair mends what can be mended without guessing, as one journalled change.
#include <sys/stat.h>

#include <cstdio>

#include "exchange/home_check.h"
#include "files/log_digest.h"
#include "kinds.h"

namespace {

// Checks the whole home and reports on it: check_home gathers findings, mends and the vehicles
// with wrong digests in one HomeCheck, and the command prints them. With --repair the mends are
// applied after the findings are listed, then the digests are rewritten. The exit status comes
// from the findings left over.
const char* const check_help_text =
    "Reads every file of the home (TDRIVE.CTL, TML.CTL and the nine files of each active\n"
    "vehicle) and lists what is wrong, by file and record: lengths, record numbers that\n"
    "are not their positions, numbers and dates that do not read, fuel odometers that do\n"
    "not rise, stored MPG that differs from the fuel log's rule, totals that are not cost\n"
    "plus tax, vehicles whose files are missing. The exit status is 0 when nothing is\n"
    "wrong (or everything found was mended), 1 otherwise.\n"
    "\n"
    "  --repair  mend what can be mended without guessing, as one change that a crash\n"
    "            cannot leave half-done: the MPG and a maintenance log without its\n"
    "            placeholder; then say what was done. (A TML.CTL cut short is completed\n"
    "            when the drive is opened, as every program of the suite does.)\n";

}  // namespace

std::vector<OptionRule> check_command_options() { return {{"--repair", false, ""}}; }

std::string check_command_help() { return check_help_text; }

int run_check_command(const CommandArgs& args, CommandIo& io) {
    if (!args.positional.empty()) throw UsageError("unexpected argument " + args.positional[0]);
    if (!args.vehicle.empty() || args.all) throw UsageError("tml check reads the whole home; it takes no --vehicle or --all");
    std::unique_ptr<Session> session = Session::open(args);
    struct stat home_status;
    // Any group or other permission bit warns: 0750 & 0077 is 0050, while 0700 gives 0. The
    // warning goes to io.err and leaves the exit status alone; a failed stat skips it.
    if (::stat(session->home().c_str(), &home_status) == 0 && (home_status.st_mode & 0077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(home_status.st_mode & 07777));
        io.err << "tml check: warning: " << session->home() << " (mode " << mode
               << ") can be read by other users of this machine; its records hold policy numbers, VINs and "
                  "loans: chmod 700 "
               << session->home() << "\n";
    }
    HomeCheck check = check_home(session->control(), session->drive());
    const bool repair = args.has("--repair");
    long left = 0;
    for (const Finding& f : check.findings) {
        // Record 0 stands for a finding about the file as a whole, so no number is shown.
        std::string where = session->path_of(f.file) + (f.record ? " record " + std::to_string(f.record) : "");
        io.out << where << ": " << f.what << (f.mendable && !repair ? " (--repair mends it)" : "") << "\n";
        // Counted before any mend runs: of three findings, two mendable, one is left with --repair
        // and three without.
        if (!(f.mendable && repair)) ++left;
    }
    if (repair && !check.mends.empty()) {
        // The mends are named only once this call has returned, so an exception from it prints
        // none as mended.
        apply_mends(check.mends, session->drive());
        for (const Mend& m : check.mends)
            io.out << "mended " << session->path_of(m.file) << " record " << m.record << ": " << m.what << "\n";
    }
    // Digests come after the mends because they are made from the logs, which a mend may have
    // changed.
    if (repair)
        for (const std::string& vehicle : check.wrong_digests)
            if (write_log_digest(session->drive(), vehicle))
                io.out << "mended " << session->path_of(vehicle + ".HST") << ": made again from the logs\n";
    // Tests the findings, not left: a home just mended exits with 0 but is not reported as having
    // had nothing wrong.
    if (check.findings.empty()) io.out << session->home() << ": nothing is wrong\n";
    return left == 0 ? 0 : 1;
}
