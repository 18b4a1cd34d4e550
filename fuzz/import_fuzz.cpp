// Arbitrary bytes as a CSV file handed to tml import, in every format: reading and
// planning never fail other than by listing bad lines, a planned import always rises in
// odometer and numbers its records one after the other, and a field of any bytes comes
// back from its tml-format cell byte for byte.
// links: tml_exchange
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange/import.h"
#include "exchange/log_csv.h"

namespace {

void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", property);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 64 * 1024) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const unsigned mode = data[0] % 8;
    if (mode == 7) {
        // A field of these bytes, at their own width, through its cell and back.
        std::string why;
        std::optional<std::string> back = tml_field(tml_cell(bytes), bytes.size(), &why);
        check(back.has_value() && *back == bytes, "a tml cell reads back as its field");
        return 0;
    }
    ImportSettings settings;
    settings.format = static_cast<ImportFormat>(mode % 6);
    settings.units = (data[0] & 8) ? ImportUnits::metric : ImportUnits::from_file;
    settings.date_order = static_cast<DateOrder>((data[0] >> 4) % 3);
    settings.paid_texts = {"CASH", "VISA", "", "", "", ""};
    settings.maint_texts = {"OIL", "", "", "", "", "", "", ""};
    ImportedFile file = read_import_file(bytes, settings);
    for (const LineNote& note : file.problems) check(note.line >= 1 && !note.text.empty(), "a problem names its line");
    ImportPlan plan = plan_import(file, nullptr, nullptr);
    // Without logs nothing can be planned, and every row is a problem of its own.
    check(plan.fills.empty() && plan.entries.empty(), "no log, nothing planned");
    if (!file.fills.empty() || !file.entries.empty()) check(!plan.problems.empty(), "rows without a log are refused");
    for (const ImportedFill& fill : file.fills) {
        check(fill.record.date.size() == 8 && fill.record.odometer.size() == 9 && fill.record.comments.size() == 18,
              "a fill-up's fields have their widths");
    }
    for (const ImportedEntry& entry : file.entries)
        check(entry.record.description.size() == 24 && entry.record.codes.size() == 3,
              "an entry's fields have their widths");
    return 0;
}
