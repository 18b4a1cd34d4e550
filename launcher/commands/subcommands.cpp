// The table of tml's subcommands and the runner they share: the command line parsed, the
// command run, and its failures turned into the exit status (1 when the data says no or
// another program of the suite runs, 2 for a bad command line).
//
// A subcommand is one row: its name, its synopsis and one-line summary for tml --help, its
// --help text, its own options (beyond --home, --vehicle, --all and --help, which every
// subcommand takes) and the function that runs it. Each lives in a file of its own.
#include <algorithm>

#include "command.h"
#include "core/errors.h"

// Keeps the command table and carries a command line from its raw words to an exit status. The
// launcher first calls subcommand_of to find the command word, takes that word out of the
// arguments, and passes name and rest to run_subcommand. There the row's own option rules drive
// the parsing, its function does the work, and exceptions become a message and a status. The same
// rows, in the same order, make up the command list in the help.
const std::vector<Subcommand>& subcommands() {
    // Built on the first call and kept until the program ends, so pointers to its rows stay valid.
    static const std::vector<Subcommand> table = {
        {"report", "report KIND [--from DATE] [--to DATE] [--dos] ...",
         "a report of the report generator, to standard output", report_command_help,
         report_command_options, run_report_command},
        {"export", "export KIND [--format tml|lubelogger] [--units us|metric|uk] [-o FILE]", "a log as CSV", export_command_help,
         export_command_options, run_export_command},
        {"import", "import FILE|- [--format auto|tml|lubelogger|fuelly|acar|drivvo|fuelio] [--units us|metric] "
                   "[--date-order mdy|dmy|ymd] [--file-vehicle NAME] [--dry-run]",
         "fill-ups and maintenance records from a CSV file", import_command_help, import_command_options,
         run_import_command},
        {"add", "add fuel|maintenance|trip|reminder [--date DATE] OPTIONS",
         "one record typed on the command line, checked as its program's form checks it", add_command_help,
         add_command_options, run_add_command},
        {"due", "due [--quiet] [--json]", "the services and reminders due; exit status 3 when any is",
         due_command_help, due_command_options, run_due_command},
        {"list", "list [--json]", "the vehicles: units, records in each book, last odometer and date",
         list_command_help, list_command_options, run_list_command},
        {"stats", "stats [--csv|--json|--wide]", "figures of every vehicle: miles, MPG, costs, cost per mile", stats_command_help,
         stats_command_options, run_stats_command},
        {"check", "check [--repair]", "what is wrong in the home's files, by file and record", check_command_help,
         check_command_options, run_check_command},
        {"chart", "chart [-o FILE]", "an SVG picture of the MPG of every full fill and the monthly costs",
         chart_command_help, chart_command_options, run_chart_command},
        {"backup", "backup [-o FILE]", "the home's files in a dated .tar.gz, read back and checked", backup_command_help,
         backup_command_options, run_backup_command},
    };
    return table;
}

// The name must match in full: "stat" does not find stats. The loop takes rows by reference
// because the address of a copy would be useless after the return.
const Subcommand* find_subcommand(const std::string& name) {
    for (const Subcommand& command : subcommands())
        if (name == command.name) return &command;
    return nullptr;
}

// Returns null both when there is no command word and when the word is unknown, but sets index in
// the second case too. With no word at all index is left untouched.
const Subcommand* subcommand_of(const std::vector<std::string>& arguments, size_t* index) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // These two take the next argument as their value, which must not be mistaken for the
        // command: in "--home stats list" the command is list. The form --home=DIR carries its
        // value itself and is skipped as an option below.
        if (arg == "--home" || arg == "--vehicle") {
            ++i;
            continue;
        }
        // Other options are passed over without a value, so an option such as -o FILE has to come
        // after the command; before it, FILE would be taken for the command word.
        if (!arg.empty() && arg[0] == '-') continue;
        if (index) *index = i;
        // The first bare word decides. An unknown one ends the search, even if a valid name
        // follows.
        return find_subcommand(arg);
    }
    return nullptr;
}

std::string subcommand_overview() {
    std::string text = "Commands (tml COMMAND --help for each):\n";
    for (const Subcommand& command : subcommands()) {
        std::string line = std::string("  ") + command.name;
        // Pads so that summaries start in column 12: "  due" grows from 5 to 11 characters. A name
        // too long for that still gets one blank after it. The explicit size_t is needed because
        // 11 is an int and max wants one type.
        line.resize(std::max<size_t>(line.size() + 1, 11), ' ');
        text += line + command.summary + "\n";
    }
    text += "Each works on the selected vehicle unless --vehicle NAME or --all is given,\n"
            "and refuses while a program of the suite runs.\n";
    return text;
}

namespace {

const char* const common_options_help =
    "\n"
    "  --home DIR      the home of the records (default $XDG_DATA_HOME/tml)\n"
    "  --vehicle NAME  work on this vehicle instead of the selected one\n"
    "  --all           work on every active vehicle\n"
    "  -h, --help      show this help and exit\n"
    "\n"
    "Exit status: 0 done, 1 the records say no (or another program of the suite\n"
    "runs), 2 a bad command line.\n";

std::string help_text(const Subcommand& command) {
    // The leading std::string makes each + join text, since two plain character pointers cannot be
    // added. The common options follow the command's own help, which should end in a newline to
    // keep the blank line between them.
    return std::string("Usage: tml ") + command.synopsis + "\n" + command.help() + common_options_help;
}

}  // namespace

int run_subcommand(const std::string& name, const std::vector<std::string>& arguments, CommandIo& io) {
    const Subcommand* command = find_subcommand(name);
    if (!command) {
        io.err << "tml: unknown command '" << name << "'\nTry 'tml --help'.\n";
        return 2;
    }
    const std::string prefix = std::string("tml ") + command->name + ": ";
    try {
        // Parsed inside the try so that a bad option is reported in the same way as a UsageError
        // the command itself throws, such as stats given both --csv and --json.
        CommandArgs args = parse_command_args(name, arguments, command->options());
        // Answered before run is called, so help needs no usable home and no free lock.
        if (args.help) {
            io.out << help_text(*command);
            return 0;
        }
        // The command's own status goes through unchanged, which lets due return its 3.
        return command->run(args, io);
    } catch (const UsageError& e) {
        io.err << prefix << e.what() << "\n" << "Try 'tml " << command->name << " --help'.\n";
        return 2;
    } catch (const DataRefusal& e) {
        io.err << prefix << e.what() << "\n";
        return 1;
    } catch (const SuiteNotice& e) {
        // Printed without the prefix, because such a notice can name its speaker itself, as "tml:
        // cannot use ..." in prepare_home does.
        io.err << e.what() << "\n";
        return 1;
    } catch (const TmlError& e) {
        // Handlers are tried from top to bottom, so this general one stays last; placed earlier it
        // would take any type derived from TmlError away from its own handler.
        io.err << prefix << e.what() << "\n";
        return 1;
    }
}
