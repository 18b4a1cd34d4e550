// tml import FILE: fill-ups and maintenance records from another tracker's CSV file (or
// from the tml format) into a vehicle's logs. Every row is checked before anything is
// written; one bad row refuses the whole file.
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "exchange/import.h"
#include "exchange/log_csv.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "kinds.h"

namespace {

constexpr size_t largest_file = 64L * 1024 * 1024;

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataRefusal(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    if (bytes.size() > largest_file) throw DataRefusal(path + ": larger than 64 MiB, no tracker's export is");
    return bytes;
}

ImportSettings settings_of(const CommandArgs& args) {
    ImportSettings settings;
    std::string format = args.value("--format", "auto");
    std::optional<ImportFormat> named = import_format_named(format);
    if (!named) throw UsageError("--format " + format + ": auto, tml, lubelogger, fuelly, acar or drivvo");
    settings.format = *named;
    std::string units = args.value("--units", "");
    if (units == "us")
        settings.units = ImportUnits::us;
    else if (units == "metric")
        settings.units = ImportUnits::metric;
    else if (!units.empty())
        throw UsageError("--units " + units + ": us or metric");
    std::string order = args.value("--date-order", "");
    if (order.empty())
        ;  // the file's dates decide
    else if (order == "mdy")
        settings.date_order = DateOrder::mdy;
    else if (order == "dmy")
        settings.date_order = DateOrder::dmy;
    else if (order == "ymd")
        settings.date_order = DateOrder::ymd;
    else
        throw UsageError("--date-order " + order + ": mdy, dmy or ymd");
    return settings;
}

std::string fill_line(const FuelRecord& r) {
    return plain_number(r.odometer_value(), 1) + " mi, " + plain_number(r.gallons_value(), 1) + " gal " +
           (r.full_fill() ? "full" : "partial") + ", $" + plain_number(r.cost_value(), 2, true);
}

std::string entry_line(const MaintRecord& r) {
    return plain_text(r.description) + ", $" + plain_number(r.cost_value() + r.tax_value(), 2, true) +
           (r.deleted() ? " (deleted)" : "");
}

// "2-5, 9": the lines in runs.
std::string lines_text(const std::vector<int>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size();) {
        size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(lines[i]);
        if (j > i) text += "-" + std::to_string(lines[j]);
        i = j + 1;
    }
    return text;
}

const char* const import_help_text =
    "Fill-ups and maintenance records from a CSV file into the vehicle's logs, the format\n"
    "told by the header names (case and spacing ignored). Every row is checked first: one\n"
    "bad row refuses the whole file, every bad line is listed and nothing is written.\n"
    "Rows already in the log (the same date and odometer; for maintenance also the same\n"
    "description) are skipped, so importing a file twice adds nothing. The MPG of each\n"
    "full fill is computed as the fuel log computes it.\n"
    "\n"
    "  --format auto|tml|lubelogger|fuelly|acar|drivvo   the file's format (default auto)\n"
    "  --units us|metric   miles and US gallons, or kilometres and litres (default: as\n"
    "                      the file's headers or rows say, else us)\n"
    "  --date-order mdy|dmy|ymd   how dates such as 05/04/2023 are read (default: as\n"
    "                      the file's dates tell, a day above 12 or a year first);\n"
    "                      YYYY-MM-DD is always read as such\n"
    "  --dry-run           print what would be added and skipped, write nothing\n";

}  // namespace

std::vector<OptionRule> import_command_options() {
    return {{"--format", true, ""}, {"--units", true, ""}, {"--date-order", true, ""}, {"--dry-run", false, ""}};
}

std::string import_command_help() { return import_help_text; }

int run_import_command(const CommandArgs& args, CommandIo& io) {
    if (args.positional.empty()) throw UsageError("name the file: tml import FILE");
    if (args.positional.size() > 1) throw UsageError("unexpected argument " + args.positional[1]);
    if (args.all) throw UsageError("a file goes into one vehicle: name it with --vehicle NAME");
    ImportSettings settings = settings_of(args);
    const std::string path = absolute_command_path(args.positional[0]);
    const std::string text = read_whole(path);

    std::unique_ptr<Session> session = Session::open(args);
    Vehicle vehicle = session->vehicles(args).front();
    for (int i = 0; i < 6; ++i) settings.paid_texts.push_back(vehicle.record.paid[i]);
    for (int i = 0; i < 8; ++i) settings.maint_texts.push_back(vehicle.record.maint[i]);
    ImportedFile file = read_import_file(text, settings);
    if (file.refusal) {
        io.err << path << " line " << file.refusal->line << ": " << file.refusal->text << "\n";
        return 1;
    }

    RecordFile fuel, maint;
    bool has_fuel = open_fuel_log(fuel, fuel_log_name(session->drive(), vehicle.name));
    bool has_maint = open_maint_log(maint, maint_log_name(session->drive(), vehicle.name));
    ImportPlan plan = plan_import(file, has_fuel ? &fuel : nullptr, has_maint ? &maint : nullptr);

    for (const LineNote& note : plan.warnings) io.err << path << " line " << note.line << ": " << note.text << "\n";
    if (!plan.problems.empty()) {
        for (const LineNote& note : plan.problems)
            io.err << path << " line " << note.line << ": " << note.text << "\n";
        io.err << "tml import: " << path << ": " << plan.problems.size()
               << (plan.problems.size() == 1 ? " bad line" : " bad lines") << "; nothing was written\n";
        return 1;
    }

    const std::string gas = vehicle.name + ".GAS", mnt = vehicle.name + ".MNT";
    const bool dry = args.has("--dry-run");
    const char* verb = dry ? "would add" : "added";
    if (dry) {
        if (plan.new_beginning)
            io.out << "line " << plan.beginning_line << ": " << gas << " record 1, beginning odometer "
                   << plain_number(plan.beginning.odometer_value(), 1) << "\n";
        for (const PlannedFill& f : plan.fills)
            io.out << "line " << f.row.line << ": " << gas << " record " << f.record << ", " << f.row.record.date << ", "
                   << fill_line(f.row.record) << "\n";
        for (const PlannedEntry& e : plan.entries)
            io.out << "line " << e.row.line << ": " << mnt << " record " << e.record << ", " << e.row.record.date
                   << ", " << entry_line(e.row.record) << "\n";
    } else if (!plan.empty()) {
        write_import(plan, has_fuel ? &fuel : nullptr, has_maint ? &maint : nullptr);
    }
    io.out << vehicle.name << ": " << verb << " " << plan.fills.size()
           << (plan.fills.size() == 1 ? " fill-up" : " fill-ups") << " and " << plan.entries.size()
           << (plan.entries.size() == 1 ? " maintenance record" : " maintenance records");
    if (plan.new_beginning) io.out << " and the beginning record";
    if (!plan.skipped.empty())
        io.out << "; skipped " << plan.skipped.size() << " already in the log (lines " << lines_text(plan.skipped)
               << ")";
    io.out << "\n";
    if (has_fuel) close_file(fuel);
    if (has_maint) close_file(maint);
    return 0;
}
