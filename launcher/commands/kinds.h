// The kinds of `tml report KIND` and `tml export KIND`: one table each, one row per book.
// A book adds its report by adding a row to report_command_kinds() in report_command.cpp
// (once the report generator has its row), and its export by adding a row and the
// function it names to export_kinds() in export_command.cpp.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command.h"
#include "ledger/due_list.h"
#include "reports.h"
#include "core/units.h"

class CsvWriter;

// ---- tml report KIND ----

// A row of the report table: a report of the report generator under a name for the
// command line. The generator's own row (reports.h, report_kinds()) for the request code
// gives the file it reads, its defaults, which code selections it offers and the body
// that writes it, so the command and the menus build the report with the same code.
//   name     the KIND of the command line ("fuel")
//   summary  one line for tml report --help
//   request  the report generator's request code ("F1")
// The options: --from, --to and --dos for every report; --paid where the report offers
// the paid codes; --codes and --loans where it offers the maintenance codes and loans.
struct ReportCommandKind {
    const char* name;
    const char* summary;
    const char* request;
};

const std::vector<ReportCommandKind>& report_command_kinds();

// An 8-character MM-DD-YY date of the report options from MM-DD-YY or YYYY-MM-DD (years
// 1980-2079) given to an option; a UsageError otherwise.
std::string report_date_option(const CommandArgs& args, const std::string& option, const std::string& fallback);
// The slots of a code selection ("ABCDEF" all selected) from letters given to an option
// ("--paid AC": A and C kept, the others blank); a UsageError for a letter outside them.
std::string selection_option(const CommandArgs& args, const std::string& option, const std::string& letters);

// --json of tml report KIND (report_json.cpp): whether the kind has it, and one vehicle's
// object of the listed records and the totals, read with the report's own scans.
bool report_has_json(const ReportCommandKind& kind);
// The texts are the vehicle's (its maintenance codes' names for the cost report); the
// drive and name find the vehicle's other books (its logs for the tire report's odometer).
nlohmann::ordered_json report_json(const ReportCommandKind& kind, RecordFile& log, const ReportOptions& options,
                                   const ReportTexts& texts, char drive, const std::string& vehicle);
// One vehicle's object of tml due --json (due_command.cpp).
nlohmann::ordered_json due_vehicle_json(const std::string& vehicle, const DueList& list);

// ---- tml export KIND ----

// One export being written: the CSV goes to job.csv, in job.format.
struct ExportJob {
    Session& session;
    const Vehicle& vehicle;
    const CommandArgs& args;
    std::string format;  // "tml" or "lubelogger"
    CsvWriter& csv;
    // What another tracker's rows are written in (--units), from the vehicle's own units.
    Units vehicle_units = Units::us;
    Units units = Units::us;
};

// A row of the export table.
//   name     the KIND of the command line ("fuel")
//   summary  one line for tml export --help
//   formats  the formats it writes ("tml" first: every field of every record, enough to
//            rebuild the log; "lubelogger" where that tracker has a matching table)
//   write    writes the header line and one CSV row per record of job.vehicle's log
struct ExportKind {
    const char* name;
    const char* summary;
    std::vector<std::string> formats;
    void (*write)(ExportJob& job);
};

const std::vector<ExportKind>& export_kinds();
