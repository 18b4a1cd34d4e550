// tml chart: the miles per gallon of every full fill and the monthly fuel and maintenance
// cost of one vehicle as an SVG picture, on standard output or into the file of -o.
#include "files/books.h"
#include "chart_svg.h"
#include "command.h"
#include "files/fuel_log_file.h"
#include "files/log_file.h"
#include "files/maint_log_file.h"
#include "files/vehicle_units.h"
#include "ledger/mpg_chart.h"

namespace {

const char* const chart_help_text =
    "The miles per gallon of every full fill over time, the average as a line, and the\n"
    "fuel and maintenance cost of each month as bars: one SVG file (no scripts, nothing\n"
    "fetched from elsewhere) that any web browser opens. One vehicle: the selected one or\n"
    "that of --vehicle.\n"
    "\n"
    "  -o FILE         write the picture to FILE instead of standard output\n";

}  // namespace

std::string chart_command_help() { return chart_help_text; }

std::vector<OptionRule> chart_command_options() { return {{"-o", true, ""}}; }

int run_chart_command(const CommandArgs& args, CommandIo& io) {
    if (!args.positional.empty()) throw UsageError("unexpected argument " + args.positional[0]);
    if (args.all) throw UsageError("a chart is of one vehicle: the selected one or --vehicle NAME");
    std::unique_ptr<Session> session = Session::open(args);
    const Vehicle vehicle = session->vehicles(args).front();

    RecordFile fuel, maint;
    const std::string gas = extension_of(BookKind::fuel), mnt = extension_of(BookKind::maintenance);
    if (!open_fuel_log(fuel, log_file_name(session->drive(), vehicle.name, gas)))
        throw DataRefusal(session->path_of(vehicle.name + gas) + ": missing or holds no whole record");
    const bool have_maint = open_maint_log(maint, log_file_name(session->drive(), vehicle.name, mnt));
    const Units units = vehicle_units(session->drive(), vehicle.name);
    // The logs are read whole before a byte goes out; the picture then goes out in pieces.
    // The months first, so that their reading is done before the fills are held.
    const std::vector<MonthCost> months = monthly_costs(&fuel, have_maint ? &maint : nullptr);
    // The fills are read 128 records (16 KiB) at a time: the longest log's fills take some
    // 300 KiB already, and a command's memory stays within half a MiB of a short log's.
    const ChartFills fills = chart_fills([&](const std::function<void(const MpgPoint&)>& take) {
        for_each_full_fill(fuel, units, take, 128);
    }, static_cast<size_t>(fuel_record_count(fuel)));
    close_file(fuel);
    if (have_maint) close_file(maint);

    deliver_output(args, io, [&](const std::function<void(std::string_view)>& write) {
        write_mpg_chart_svg(vehicle.name, fills, months, units, write);
    });
    return 0;
}
