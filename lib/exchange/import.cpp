// Reading the CSV files of the trackers people move from: their columns found by header
// name, their units turned into miles and US gallons, their dates in the order asked for,
// every value put into the shape the log programs store when it is typed.
#include "exchange/import.h"

#include <tuple>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <variant>

#include "core/numbers.h"
#include "exchange/csv.h"
#include "exchange/log_csv.h"
#include "exchange/text_code.h"
#include "exchange/tracker_number.h"
#include "files/log_file.h"

void LineNotes::push_back(LineNote note) {
    ++count_;
    auto at = std::upper_bound(first_.begin(), first_.end(), note.line,
                               [](int line, const LineNote& kept_note) { return line < kept_note.line; });
    if (at == first_.end() && first_.size() >= kept) return;
    first_.insert(at, std::move(note));
    if (first_.size() > kept) first_.pop_back();
}

ImportText import_text(std::string_view text) {
    return {[text] {
        return CsvReader::Source([rest = text](char* block, size_t size) mutable {
            size_t n = std::min(size, rest.size());
            rest.copy(block, n);
            rest.remove_prefix(n);
            return n;
        });
    }};
}

namespace {

// Texts laid side by side at their widths, and taken back.
template <typename Texts>
void pack_texts(char* into, const Texts& texts) {
    for (const auto& [text, width] : texts) {
        const size_t w = static_cast<size_t>(width);
        std::string_view(*text).substr(0, w).copy(into, w);
        if (text->size() < w) std::fill(into + text->size(), into + w, ' ');
        into += w;
    }
}

template <typename Texts>
void unpack_texts(const char* from, const Texts& texts) {
    for (const auto& [text, width] : texts) {
        text->assign(from, static_cast<size_t>(width));
        from += width;
    }
}

// The texts a kept fill-up or entry holds, in their packed order (of a record or a const one).
template <typename Fuel>
auto fill_texts(Fuel& r) {
    return std::array{std::pair{&r.date, fuel_field::date.width},
                      std::pair{&r.odometer, fuel_field::odometer.width},
                      std::pair{&r.gallons, fuel_field::gallons.width},
                      std::pair{&r.mpg, fuel_field::mpg.width},
                      std::pair{&r.cost, fuel_field::cost.width},
                      std::pair{&r.comments, fuel_field::comments.width}};
}

template <typename Maint>
auto entry_texts(Maint& r) {
    return std::array{std::pair{&r.date, maint_field::date.width},
                      std::pair{&r.odometer, maint_field::odometer.width},
                      std::pair{&r.description, maint_field::description.width},
                      std::pair{&r.cost, maint_field::cost.width},
                      std::pair{&r.tax, maint_field::tax.width},
                      std::pair{&r.total, maint_field::total.width},
                      std::pair{&r.codes, maint_field::codes.width}};
}

}  // namespace

ImportedFill::ImportedFill(int line, const FuelRecord& record, bool beginning, bool missed_before)
    : line(line), beginning(beginning), missed_before(missed_before) {
    set_record(record);
}

void ImportedFill::set_record(const FuelRecord& r) {
    status_ = r.status, fill_ = r.fill, paid_ = r.paid, number_ = r.number;
    pack_texts(texts_, fill_texts(r));
}

double ImportedFill::odometer_value() const {
    return text_to_number(std::string_view(texts_ + fuel_field::date.width, static_cast<size_t>(fuel_field::odometer.width)));
}

FuelRecord ImportedFill::record() const {
    FuelRecord r;
    r.status = status_, r.fill = fill_, r.paid = paid_, r.number = number_;
    unpack_texts(texts_, fill_texts(r));
    return r;
}

ImportedEntry::ImportedEntry(int line, const MaintRecord& record, bool placeholder)
    : line(line), placeholder(placeholder) {
    set_record(record);
}

void ImportedEntry::set_record(const MaintRecord& r) {
    status_ = r.status, hidden_ = r.hidden, number_ = r.number;
    pack_texts(texts_, entry_texts(r));
}

MaintRecord ImportedEntry::record() const {
    MaintRecord r;
    r.status = status_, r.hidden = hidden_, r.number = number_;
    unpack_texts(texts_, entry_texts(r));
    return r;
}

namespace {

// Brings names to one form for comparing: " Total  Cost " becomes "total cost". A blank is written
// only when a further character follows, so blanks at the end vanish, and those at the start are
// never noted.
std::string normalised(std::string_view name) {
    std::string out;
    bool space = false;
    for (char c : name) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string trimmed(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return std::string(text.substr(a, b - a));
}

// The header cells in normalised form, by column. Names asked for must therefore be in lower case
// with single blanks. A column not found is -1, which cell() turns into an empty text, so optional
// columns need no test of their own.
struct Header {
    std::vector<std::string> names;
    explicit Header(const std::vector<std::string>& cells) {
        for (const std::string& cell : cells) names.push_back(normalised(cell));
    }
    int find(std::initializer_list<const char*> alternatives) const {
        // The order of the alternatives decides, not that of the columns: "total cost" listed
        // before "cost" wins even if the cost column stands further left.
        for (const char* wanted : alternatives)
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == wanted) return static_cast<int>(i);
        return -1;
    }
    // The first column whose name holds the text.
    int find_part(const char* part) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    bool has(std::initializer_list<const char*> alternatives) const { return find(alternatives) >= 0; }
};

std::string cell(const CsvRow& row, int column) {
    // Covers a column the header lacks and a row shorter than its header; both read as an empty
    // cell.
    if (column < 0 || static_cast<size_t>(column) >= row.cells.size()) return "";
    return trimmed(row.cells[static_cast<size_t>(column)]);
}

// An empty cell means no. A word not listed gives nothing, and the caller decides: a fill-up is
// refused for it in the full or partial column, but not in the missed one.
std::optional<bool> flag(std::string_view text) {
    std::string t = normalised(text);
    if (t == "true" || t == "yes" || t == "y" || t == "1" || t == "t" || t == "x" || t == "sim") return true;
    if (t.empty() || t == "false" || t == "no" || t == "n" || t == "0" || t == "f" || t == "não" || t == "nao")
        return false;
    return std::nullopt;
}

// Halves go away from zero, as std::round has it.
double round_to(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The width in a format is a minimum, so a larger number would lengthen the field; callers check
// the range before they shape a value.
std::string shaped(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The letter whose code text the tracker's tag or payment names (case and blanks
// ignored), or a blank.
char code_letter(std::string_view tag, const std::vector<std::string>& texts, char first) {
    // tml export joins a code text's words by "_", LubeLogger splitting its tags at blanks.
    std::string joined(tag);
    std::replace(joined.begin(), joined.end(), '_', ' ');
    std::string wanted = normalised(joined);
    if (wanted.empty()) return ' ';
    for (size_t i = 0; i < texts.size(); ++i)
        if (normalised(texts[i]) == wanted) return static_cast<char>(first + static_cast<int>(i));
    return ' ';
}

// A tracker's text as code page 437 in a field of the width: cut with a warning.
std::string field_text(std::string_view text, size_t width, const char* what, int line, ImportedFile& file) {
    bool unmapped = false;
    // The text is converted before it is measured, because the width counts code page 437 bytes,
    // one for each character; in UTF-8 an accented letter would count twice.
    std::string bytes = utf8_to_cp437(trimmed(text), &unmapped);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    if (unmapped)
        file.warnings.push_back({line, std::string(what) + ": characters the log cannot hold became \"?\""});
    if (bytes.size() > width) {
        file.warnings.push_back({line, std::string(what) + " cut to " + std::to_string(width) + " characters: \"" +
                                           cp437_to_utf8(bytes.substr(0, width)) + "\""});
        bytes.resize(width);
    }
    // The result has exactly the width asked for, whether the text was cut, short or empty.
    bytes.resize(width, ' ');
    return bytes;
}

// What a tracker's fill-up row says, in its own units.
struct FillValues {
    int line = 0;
    std::string date, odometer, volume, cost, price;  // cells; price per unit when cost is empty
    bool km = false, litres = false, imperial = false;
    bool says_units = true;  // false: the file names no unit (LubeLogger's FuelConsumed)
    std::string full, partial, missed;  // flag cells: full fill, or partial fill (one of them)
    std::string notes, tag;
};

struct EntryValues {
    int line = 0;
    std::string date, odometer, description, cost, notes, tag;
    bool km = false;
    bool says_units = true;
    bool tax = false;  // the amount is a tax (LubeLogger's tax records), not a cost
};

// A reading of LubeLogger's odometer records: from the reading before to this one.
struct TripValues {
    int line = 0;
    std::string date, initial, odometer, notes;
};

// LubeLogger's reminder: due by date, by odometer, or both (its Metric).
struct ReminderValues {
    int line = 0;
    std::string description, metric, notes, due_date, due_odometer;
};

// What a date cell says of the order of its fields: a day above 12 first or second, a
// four-digit year first, or two fields of 1-12 that read as two different days.
enum class OrderHint { none, day_first, month_first, year_first, either };

OrderHint order_hint(std::string_view text) {
    text = std::string_view(text).substr(0, text.find_first_of(" T", 6));
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '/' || c == '-' || c == '.')
            parts.emplace_back();
        else if (std::isdigit(static_cast<unsigned char>(c)))
            parts.back() += c;
        else if (!std::isspace(static_cast<unsigned char>(c)))
            return OrderHint::none;
    }
    if (parts.size() != 3 || parts[0].empty() || parts[1].empty() || parts[0].size() > 4 || parts[1].size() > 2)
        return OrderHint::none;
    // YYYY-MM-DD is read as such whatever the order.
    if (parts[0].size() == 4) return text.size() > 4 && text[4] == '-' ? OrderHint::none : OrderHint::year_first;
    if (parts[0].size() > 2) return OrderHint::none;
    int a = std::stoi(parts[0]), b = std::stoi(parts[1]);
    if (a > 12 && b <= 12) return OrderHint::day_first;
    if (b > 12 && a <= 12) return OrderHint::month_first;
    if (a != b && a >= 1 && b >= 1 && a <= 12 && b <= 12) return OrderHint::either;
    return OrderHint::none;
}

struct DatedCell {
    int line = 0;
    std::string text;
};

// The first date of the file of each kind of hint: all that the order needs of its dates.
using FirstDates = std::optional<DatedCell>[5];

void see_date(FirstDates& first, int line, const std::string& text) {
    auto& seen = first[static_cast<int>(order_hint(text))];
    if (!seen || line < seen->line) seen = DatedCell{line, text};
}

// The order the file's dates are in, from the dates themselves; a file whose dates can be
// read two ways, or that mixes day-first and month-first dates, is refused with one line.
std::variant<DateOrder, LineNote> order_of_dates(const FirstDates& first) {
    struct Kind {
        OrderHint hint;
        DateOrder order;
        const char* said;
    };
    const Kind kinds[] = {{OrderHint::day_first, DateOrder::dmy, "day first"},
                          {OrderHint::month_first, DateOrder::mdy, "month first"},
                          {OrderHint::year_first, DateOrder::ymd, "year first"}};
    auto quoted = [](const DatedCell& d) { return "\"" + d.text + "\""; };
    const Kind* found = nullptr;
    for (const Kind& kind : kinds) {
        const auto& seen = first[static_cast<int>(kind.hint)];
        if (!seen) continue;
        if (found) {
            const DatedCell& one = *first[static_cast<int>(found->hint)];
            return LineNote{std::max(one.line, seen->line),
                            "the dates are in two orders: " + quoted(one) + " (line " + std::to_string(one.line) +
                                ") is " + found->said + ", " + quoted(*seen) + " (line " +
                                std::to_string(seen->line) + ") " + kind.said +
                                "; mend the file's dates, then import it again (--date-order mdy, dmy or ymd "
                                "says which order to read)"};
        }
        found = &kind;
    }
    if (found) return found->order;
    if (const auto& either = first[static_cast<int>(OrderHint::either)])
        return LineNote{either->line, "the date " + quoted(*either) +
                                          " reads as two different days and no date of the file tells which: "
                                          "import again with --date-order mdy (month first) or --date-order dmy "
                                          "(day first)"};
    return DateOrder::mdy;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A log holds 32,767 records, so a file that brings more rows for one cannot go in: it
// is refused at the first row beyond, and the rows after it are not kept.
void keep_fill(ImportedFile& file, ImportedFill fill) {
    if (file.fills.size() >= static_cast<size_t>(max_log_records))
        return file.problems.push_back({fill.line, "a fuel log holds 32,767 records and the file brings more "
                                                   "fill-ups: import it in parts"});
    file.fills.push_back(std::move(fill));
}

void keep_entry(ImportedFile& file, ImportedEntry entry) {
    if (file.entries.size() >= static_cast<size_t>(max_log_records))
        return file.problems.push_back({entry.line, "a maintenance log holds 32,767 records and the file brings "
                                                    "more entries: import it in parts"});
    file.entries.push_back(std::move(entry));
}

class Reader {
public:
    Reader(const ImportSettings& settings, ImportedFile& file) : settings_(settings), file_(file) {}

    bool metric_distance(bool file_says) const {
        // A unit chosen in the settings overrules the file; what the file says counts only under
        // from_file.
        return settings_.units == ImportUnits::metric || (settings_.units == ImportUnits::from_file && file_says);
    }
    // Volume follows the same choice as distance, but the file's own sign for it is passed in
    // separately.
    bool metric_volume(bool file_says) const { return metric_distance(file_says); }

    void problem(int line, const std::string& text) { file_.problems.push_back({line, text}); }

    // The file's own word on its dates (aCar's metadata), taken unless --date-order says.
    void file_date_order(DateOrder order) { file_order_ = order; }

    // The file is read twice. The first time its rows are only looked at: the order of
    // its dates and its decimal marks are decided from all of them. The second time each
    // row is taken as it comes, and only the records it gives are kept.
    void fill(const FillValues& v) {
        if (!surveying_) return take_fill(v);
        ++fills_seen_;
        see_date(dates_, v.line, v.date);
        look(v.odometer, distance_marks_);
        for (const std::string* amount : {&v.volume, &v.cost, &v.price}) look(*amount, amount_marks_);
    }
    void entry(const EntryValues& v) {
        if (!surveying_) return take_entry(v);
        ++entries_seen_;
        see_date(dates_, v.line, v.date);
        look(v.odometer, distance_marks_);
        look(v.cost, amount_marks_);
    }
    void trip(const TripValues& v) {
        if (!surveying_) return take_trip(v);
        see_date(dates_, v.line, v.date);
    }
    void reminder(const ReminderValues& v) {
        if (!surveying_) return take_reminder(v);
        see_date(dates_, v.line, v.due_date);
    }

    // Between the two readings: what the first saw decides the dates' order and the
    // decimal marks (or refuses the file), and the second begins.
    void decide() {
        surveying_ = false;
        if (settings_.date_order)
            order_ = *settings_.date_order;
        else if (file_order_)
            order_ = *file_order_;
        else {
            std::variant<DateOrder, LineNote> verdict = order_of_dates(dates_);
            if (const LineNote* refusal = std::get_if<LineNote>(&verdict)) {
                file_.refusal = *refusal;
                return;
            }
            order_ = std::get<DateOrder>(verdict);
        }
        distance_mark_ = distance_marks_.mark();
        amount_mark_ = amount_marks_.mark();
        // Room for the records the rows can give, made once.
        file_.fills.reserve(std::min(fills_seen_, static_cast<size_t>(max_log_records)));
        file_.entries.reserve(std::min(entries_seen_, static_cast<size_t>(max_log_records)));
    }

private:
    // The decimal mark the file's cells of some columns use, told by the cells that can
    // only be read one way: "40,5" or "1.234,56" say a decimal comma, "40.5" or "1,234.56"
    // a point. Cells that say both, or neither, leave each cell to tell its own ("12,5",
    // "106,421"). The readings are told apart from the amounts: a file may give its
    // odometer as "16898.112" km and its costs as "45,50".
    struct MarksSeen {
        bool comma = false, point = false;
        DecimalMark mark() const {
            if (comma && !point) return DecimalMark::comma;
            if (point && !comma) return DecimalMark::point;
            return DecimalMark::unknown;
        }
    };
    static void look(const std::string& cell, MarksSeen& seen) {
        size_t c = cell.rfind(','), p = cell.rfind('.');
        auto digits_after = [&](size_t at) {
            size_t n = 0;
            while (at + 1 + n < cell.size() && std::isdigit(static_cast<unsigned char>(cell[at + 1 + n]))) ++n;
            return n;
        };
        if (c != std::string::npos && p != std::string::npos) (c > p ? seen.comma : seen.point) = true;
        else if (c != std::string::npos && cell.find(',') == c && digits_after(c) != 3) seen.comma = true;
        else if (p != std::string::npos && cell.find('.') == p && digits_after(p) != 3) seen.point = true;
    }

    // An amount (fuel, a cost, a price) and a reading, each with the decimal mark its
    // columns use.
    std::optional<double> number_of(std::string_view text) const { return tracker_number(text, amount_mark_); }
    std::optional<double> distance_of(std::string_view text) const { return tracker_number(text, distance_mark_); }

    // A distance the file gives in km (or miles) in the vehicle's distance.
    double distance_into(bool file_km, double distance) const {
        const bool vehicle_km = units_info(settings_.vehicle_units).km;
        if (file_km == vehicle_km) return distance;
        return vehicle_km ? distance * km_per_mile : distance / km_per_mile;
    }

    // A row's odometer and fuel in the units of a vehicle that is not US: as they stand
    // when the file says no units and --units says none either; otherwise from the file's
    // km or miles and its litres, imperial or US gallons. An electric vehicle's kWh are
    // kWh whatever the file calls them.
    std::pair<double, double> in_vehicle_units(const FillValues& v, double odometer, double volume) const {
        const UnitsInfo& vehicle = units_info(settings_.vehicle_units);
        if (settings_.units == ImportUnits::from_file && !v.says_units) return {odometer, volume};
        const bool file_km = metric_distance(v.km);
        double distance = distance_into(file_km, odometer);
        if (vehicle.electric) return {distance, volume};
        double litres = v.imperial ? volume * litres_per_imperial_gallon
                        : metric_volume(v.litres) ? volume
                                                  : volume * litres_per_us_gallon;
        return {distance, litres};
    }

    std::optional<std::string> date(int line, const std::string& text) {
        std::optional<std::string> date = log_date_from_text(text, order_);
        if (!date) problem(line, "date \"" + text + "\" is not a date of 1980-2079 in the order " + order_name());
        return date;
    }

    void take_fill(const FillValues& v) {
        bool ok = true;
        std::optional<std::string> day = date(v.line, v.date);
        ok = ok && day;
        std::optional<double> odometer = distance_of(v.odometer), volume = number_of(v.volume);
        std::optional<double> cost = number_of(v.cost);
        if (!odometer) {
            ok = false;
            problem(v.line, "odometer \"" + v.odometer + "\" is not a number");
        }
        if (!volume) {
            ok = false;
            problem(v.line, "fuel amount \"" + v.volume + "\" is not a number");
        }
        if (!cost && volume) {
            std::optional<double> price = number_of(v.price);
            if (price) cost = *price * *volume;
        }
        if (!cost) {
            ok = false;
            problem(v.line, "cost \"" + (v.cost.empty() ? v.price : v.cost) + "\" is not a number");
        }
        // One of two columns says it: the tank filled, or the fill-up partial. A tracker
        // with neither counts every fill-up as full.
        bool full = true;
        const std::string& flag_cell = v.partial.empty() ? v.full : v.partial;
        if (!flag_cell.empty()) {
            std::optional<bool> said = flag(flag_cell);
            if (!said) {
                ok = false;
                problem(v.line, "\"" + flag_cell + "\" is not yes or no");
            } else {
                full = v.partial.empty() ? *said : !*said;
            }
        }
        std::optional<bool> missed = flag(v.missed);
        if (!ok) return;
        const Units vehicle = settings_.vehicle_units;
        double miles = 0, gallons = 0;
        if (vehicle == Units::us) {
            miles = metric_distance(v.km) ? *odometer / km_per_mile : *odometer;
            gallons = *volume;
            if (metric_volume(v.litres)) gallons = *volume / litres_per_us_gallon;
            if (v.imperial) gallons = *volume * litres_per_imperial_gallon / litres_per_us_gallon;
        } else {
            std::tie(miles, gallons) = in_vehicle_units(v, *odometer, *volume);
        }
        miles = round_to(miles, 1);
        gallons = round_to(gallons, 1);
        double paid = round_to(*cost, 2);
        const UnitsInfo& unit = units_info(vehicle);
        if (miles < 0 || miles > 999999.9) {
            ok = false;
            problem(v.line, "odometer " + plain_number(miles, 1) + " is not 0-999999.9 " +
                                (vehicle == Units::us ? "miles" : lower(unit.distance)));
        }
        if (gallons < 0.1 || gallons > 999.9) {
            ok = false;
            if (vehicle == Units::us)
                problem(v.line, "fuel " + plain_number(gallons, 1) + " gal is not 0.1-999.9 gallons");
            else
                problem(v.line, "fuel " + plain_number(gallons, 1) + " " + unit.volume_word + " is not 0.1-999.9 " +
                                    unit.volume_word);
        }
        if (paid < 0.01 || paid > 999.99) {
            ok = false;
            problem(v.line, "cost " + plain_number(paid, 2, true) + " is not 0.01-999.99");
        }
        if (!ok) return;
        FuelRecord r;
        r.date = *day;
        r.odometer = shaped("%08.1f", miles) + " ";
        r.gallons = shaped("%05.1f", gallons) + "   ";
        r.fill = full ? 'Y' : 'N';
        r.mpg = double_zero_bytes();
        r.cost = shaped("%06.2f", paid) + "  ";
        r.paid = code_letter(v.tag, settings_.paid_texts, 'A');
        r.comments = field_text(v.notes, 18, "comments", v.line, file_);
        keep_fill(file_, ImportedFill(v.line, r, false, missed.value_or(false)));
    }

    void take_entry(const EntryValues& v) {
        bool ok = true;
        std::optional<std::string> day = date(v.line, v.date);
        ok = ok && day;
        std::optional<double> odometer = v.odometer.empty() ? 0.0 : distance_of(v.odometer);
        std::optional<double> cost = v.cost.empty() ? 0.0 : number_of(v.cost);
        if (!odometer) {
            ok = false;
            problem(v.line, "odometer \"" + v.odometer + "\" is not a number");
        }
        if (!cost) {
            ok = false;
            problem(v.line, "cost \"" + v.cost + "\" is not a number");
        }
        if (!ok) return;
        const bool file_km = settings_.vehicle_units != Units::us && settings_.units == ImportUnits::from_file &&
                                     !v.says_units
                                 ? units_info(settings_.vehicle_units).km
                                 : metric_distance(v.km);
        double miles = std::round(distance_into(file_km, *odometer));
        double paid = round_to(*cost, 2);
        if (miles < 0 || miles > 999999) {
            ok = false;
            problem(v.line, "odometer " + plain_number(miles, 0) + " is not 0-999999 miles");
        }
        if (v.tax ? paid < 0 || paid > 999.99 : paid < 0 || paid > 99999.99) {
            ok = false;
            problem(v.line, std::string(v.tax ? "tax " : "cost ") + plain_number(paid, 2, true) +
                                (v.tax ? " is not 0-999.99, what the tax field holds" : " is not 0-99999.99"));
        }
        if (!ok) return;
        MaintRecord r;
        r.date = *day;
        r.odometer = shaped("%06.0f", miles) + " ";
        std::string description = v.description.empty() ? v.notes : v.description;
        r.description = field_text(description, 24, "description", v.line, file_);
        r.cost = shaped("%08.2f", v.tax ? 0.0 : paid) + " ";
        r.tax = shaped("%06.2f", v.tax ? paid : 0.0) + " ";
        r.total = total_text(r.cost, r.tax);
        r.codes = std::string{' ', code_letter(v.tag, settings_.maint_texts, 'G'), ' '};
        keep_entry(file_, ImportedEntry(v.line, r, false));
    }

    // A date cell of a book row: YYYY-MM-DD, or blank when the row has none.
    std::optional<std::string> iso_cell(int line, const std::string& text) {
        if (text.empty()) return std::string();
        std::optional<std::string> day = date(line, text);
        if (!day) return std::nullopt;
        return iso_date(*day).value_or("");
    }

    std::optional<double> distance_cell(int line, const std::string& text, const char* what) {
        if (text.empty()) return 0.0;
        std::optional<double> value = distance_of(text);
        if (!value) {
            problem(line, std::string(what) + " \"" + text + "\" is not a number");
            return std::nullopt;
        }
        const bool km = metric_distance(false) ||
                        (settings_.units == ImportUnits::from_file && units_info(settings_.vehicle_units).km);
        return round_to(distance_into(km, *value), 1);
    }

    std::string book_text(const std::string& text, size_t width, const char* what, int line) {
        return cp437_to_utf8(field_text(text, width, what, line, file_));
    }

    void take_trip(const TripValues& v) {
        std::optional<std::string> day = iso_cell(v.line, v.date);
        std::optional<double> end = distance_cell(v.line, v.odometer, "odometer");
        std::optional<double> start = distance_cell(v.line, v.initial, "initial odometer");
        if (!day || !end || !start) return;
        if (day->empty()) return problem(v.line, "no date");
        // A reading without the one before it is a trip of no miles.
        if (v.initial.empty()) start = end;
        if (*end > 999999.9) return problem(v.line, "odometer " + plain_number(*end, 1) + " is beyond 999999.9");
        if (*start > *end)
            return problem(v.line, "initial odometer " + plain_number(*start, 1) + " is above the odometer " +
                                       plain_number(*end, 1));
        file_.book_kind = "travel";
        file_.book_rows.push_back({v.line,
                                   {"1", "", *day, shaped("%08.1f", *start), shaped("%08.1f", *end), "", "",
                                    book_text(v.notes, 24, "purpose", v.line), "000.00"}});
    }

    void take_reminder(const ReminderValues& v) {
        std::string metric = normalised(v.metric);
        bool by_date = metric.empty() || metric == "date" || metric == "both";
        bool by_odometer = metric.empty() || metric == "odometer" || metric == "both";
        std::optional<std::string> due = by_date ? iso_cell(v.line, v.due_date) : std::string();
        std::optional<double> reading = by_odometer ? distance_cell(v.line, v.due_odometer, "due odometer") : 0.0;
        if (!due || !reading) return;
        if (*reading > 999999) return problem(v.line, "due odometer " + plain_number(*reading, 0) + " is beyond 999999");
        if (due->empty() && *reading == 0)
            return problem(v.line, "neither a due date nor a due odometer: the reminder would never come due");
        file_.book_kind = "reminders";
        file_.book_rows.push_back(
            {v.line,
             {"1", "", book_text(v.description.empty() ? v.notes : v.description, 40, "reminder", v.line), *due,
              *reading > 0 ? shaped("%06.0f", std::round(*reading)) : "", "", "", ""}});
    }

    std::string order_name() const {
        switch (order_) {
        case DateOrder::mdy: return "mdy";
        case DateOrder::dmy: return "dmy";
        case DateOrder::ymd: return "ymd";
        }
        return "";
    }
    const ImportSettings& settings_;
    ImportedFile& file_;
    std::optional<DateOrder> file_order_;
    DateOrder order_ = DateOrder::mdy;
    bool surveying_ = true;
    size_t fills_seen_ = 0, entries_seen_ = 0;
    FirstDates dates_;
    MarksSeen distance_marks_, amount_marks_;
    DecimalMark distance_mark_ = DecimalMark::unknown, amount_mark_ = DecimalMark::unknown;
};

// A header that names a column twice cannot say which of the two holds the value.
std::optional<std::string> column_named_twice(const std::vector<std::string>& cells) {
    Header h(cells);
    for (size_t i = 0; i < h.names.size(); ++i)
        for (size_t j = i + 1; j < h.names.size(); ++j)
            if (!h.names[i].empty() && h.names[i] == h.names[j]) return trimmed(cells[j]);
    return std::nullopt;
}

bool lubelogger_fuel(const Header& h) {
    return h.has({"date"}) && h.has({"odometer", "odo"}) && h.has({"fuelconsumed", "gallons", "litres", "liters"});
}
bool lubelogger_service(const Header& h) {
    return h.has({"date"}) && h.has({"odometer", "odo"}) && h.has({"description"}) && h.has({"cost", "total cost"});
}
// Tax records have no odometer.
bool lubelogger_tax(const Header& h) {
    return h.has({"date"}) && !h.has({"odometer", "odo"}) && h.has({"description"}) && h.has({"cost"});
}
bool lubelogger_odometer(const Header& h) {
    return h.has({"date"}) && h.has({"initialodometer"}) && h.has({"odometer"});
}
bool lubelogger_reminders(const Header& h) {
    return h.has({"description"}) && h.has({"duedate"}) && h.has({"dueodometer"});
}
bool lubelogger_file(const Header& h) {
    return lubelogger_fuel(h) || lubelogger_odometer(h) || lubelogger_service(h) || lubelogger_tax(h) ||
           lubelogger_reminders(h);
}

// Every row after the header line, one at a time.
template <class Take>
void each_row(const ImportText& text, Take take) {
    CsvReader rows = text.rows();
    CsvRow row;
    for (bool header = true; rows.next(row); header = false)
        if (!header) take(row);
}

// The rows of a file of sections (aCar's whole export, Fuelio's, Drivvo's): each section a
// title line, its header line below it, its rows to the next title. section(title, header)
// is told of each section as its header is read, row(title, header, row, k) of its rows
// (k from 0); either stops the reading by returning false.
template <class IsTitle, class Section, class Row>
void each_section_row(const ImportText& text, IsTitle is_title, Section section, Row row_of) {
    CsvReader rows = text.rows();
    CsvRow row, title;
    Header header(std::vector<std::string>{});
    enum class Next { title, header, row } next = Next::title;
    size_t k = 0;
    while (rows.next(row)) {
        if (is_title(row)) {
            title = row;
            next = Next::header;
        } else if (next == Next::header) {
            header = Header(row.cells);
            next = Next::row;
            k = 0;
            if (!section(title, header, row)) return;
        } else if (next == Next::row) {
            if (!row_of(title, header, row, k++)) return;
        }
    }
}

void read_lubelogger(const Header& h, const ImportText& rows, Reader& reader) {
    if (lubelogger_fuel(h)) {
        int volume = h.find({"fuelconsumed", "gallons", "litres", "liters"});
        bool litres = h.names[static_cast<size_t>(volume)] == "litres" || h.names[static_cast<size_t>(volume)] == "liters";
        int date = h.find({"date"}), odo = h.find({"odometer", "odo"}), cost = h.find({"cost", "total cost"});
        int full = h.find({"isfilltofull"}), missed = h.find({"missedfuelup"}), notes = h.find({"notes"}),
            tags = h.find({"tags"});
        // FuelConsumed names no unit: LubeLogger keeps its units as a setting.
        const bool says_units = litres || h.names[static_cast<size_t>(volume)] == "gallons";
        each_row(rows, [&](const CsvRow& row) {
            FillValues v;
            v.line = row.line;
            v.date = cell(row, date), v.odometer = cell(row, odo), v.volume = cell(row, volume), v.cost = cell(row, cost);
            v.km = litres, v.litres = litres;
            v.says_units = says_units;
            v.full = full >= 0 ? cell(row, full) : "True";
            v.missed = cell(row, missed), v.notes = cell(row, notes), v.tag = cell(row, tags);
            reader.fill(v);
        });
        return;
    }
    if (lubelogger_odometer(h)) {
        int date = h.find({"date"}), initial = h.find({"initialodometer"}), odo = h.find({"odometer"}),
            notes = h.find({"notes"});
        each_row(rows, [&](const CsvRow& row) {
            reader.trip({row.line, cell(row, date), cell(row, initial), cell(row, odo), cell(row, notes)});
        });
        return;
    }
    if (lubelogger_reminders(h)) {
        int description = h.find({"description"}), metric = h.find({"metric"}), notes = h.find({"notes"}),
            due = h.find({"duedate"}), odo = h.find({"dueodometer"});
        each_row(rows, [&](const CsvRow& row) {
            reader.reminder({row.line, cell(row, description), cell(row, metric), cell(row, notes), cell(row, due),
                             cell(row, odo)});
        });
        return;
    }
    // Service, repair and upgrade records share one shape; a tax record has no odometer and
    // its amount is a tax.
    const bool tax = lubelogger_tax(h);
    int date = h.find({"date"}), odo = h.find({"odometer", "odo"}), description = h.find({"description"}),
        cost = h.find({"cost", "total cost"}), notes = h.find({"notes"}), tags = h.find({"tags"});
    each_row(rows, [&](const CsvRow& row) {
        reader.entry({row.line, cell(row, date), cell(row, odo), cell(row, description), cell(row, cost),
                      cell(row, notes), cell(row, tags), false, false, tax});
    });
}

void read_fuelly(const Header& h, const ImportText& rows, Reader& reader) {
    if (h.has({"fuelup_date"})) {
        int date = h.find({"fuelup_date"}), odo = h.find({"odometer"}), volume = h.find({"gallons", "litres", "liters"}),
            price = h.find({"price"}), partial = h.find({"partial_fuelup"}), missed = h.find({"missed_fuelup"}),
            notes = h.find({"notes"}), tags = h.find({"tags"});
        bool km = h.has({"km"}), litres = volume >= 0 && h.names[static_cast<size_t>(volume)] != "gallons";
        each_row(rows, [&](const CsvRow& row) {
            FillValues v;
            v.line = row.line;
            v.date = cell(row, date), v.odometer = cell(row, odo), v.volume = cell(row, volume), v.price = cell(row, price);
            v.km = km, v.litres = litres;
            v.partial = partial >= 0 ? cell(row, partial) : "0";
            v.missed = cell(row, missed), v.notes = cell(row, notes), v.tag = cell(row, tags);
            reader.fill(v);
        });
        return;
    }
    int date = h.find({"service_date"}), odo = h.find({"odometer"}), price = h.find({"price"}),
        type = h.find({"service_type"}), sub = h.find({"sub_service_types"}), notes = h.find({"notes"}),
        tags = h.find({"tags"});
    each_row(rows, [&](const CsvRow& row) {
        std::string description = cell(row, type);
        if (description.empty()) description = cell(row, sub);
        reader.entry({row.line, cell(row, date), cell(row, odo), description, cell(row, price), cell(row, notes),
                      cell(row, tags), false});
    });
}

// aCar's units, on each row ("mi", "km"; "gal", "L", "gal (UK)") or for a vehicle
// ("MILE", "KILOMETER"; "US_GALLON", "LITER", "IMPERIAL_GALLON"). A row's bare "gal" is the
// vehicle's gallon.
struct AcarUnits {
    bool km = false, litres = false, imperial = false;
};

AcarUnits acar_units(std::string_view distance, std::string_view volume, const AcarUnits& vehicle) {
    std::string d = normalised(distance), u = normalised(volume);
    AcarUnits units = vehicle;
    if (!d.empty()) units.km = d.rfind("km", 0) == 0 || d.rfind("kilo", 0) == 0;
    if (!u.empty()) {
        units.imperial = u.find("uk") != std::string::npos || u.find("imp") != std::string::npos ||
                         (u == "gal" && vehicle.imperial);
        units.litres = !units.imperial && (u == "l" || u.rfind("lit", 0) == 0);
    }
    return units;
}

// The columns of a Fill-Up Records table, from its header.
struct AcarFillColumns {
    int date, odo, distance_unit, volume, volume_unit, price, cost, payment, partial, missed, notes, owner;
    explicit AcarFillColumns(const Header& h)
        : date(h.find({"date"})), odo(h.find({"odometer reading"})), distance_unit(h.find({"distance unit"})),
          volume(h.find({"volume"})), volume_unit(h.find({"volume unit"})), price(h.find({"price per unit"})),
          cost(h.find({"total cost"})), payment(h.find({"payment"})), partial(h.find({"partial fill-up?"})),
          missed(h.find({"previously missed fill-ups?"})), notes(h.find({"notes"})), owner(h.find({"vehicle"})) {}
};

// A row of a Fill-Up Records table, taken when it is the vehicle's (or the table names no
// vehicles).
void read_acar_fill(const AcarFillColumns& c, const CsvRow& row, Reader& reader, const std::string& vehicle = "",
                    const AcarUnits& vehicle_units = {}) {
    if (!vehicle.empty() && normalised(cell(row, c.owner)) != vehicle) return;
    FillValues v;
    v.line = row.line;
    v.date = cell(row, c.date), v.odometer = cell(row, c.odo), v.volume = cell(row, c.volume);
    v.cost = cell(row, c.cost), v.price = cell(row, c.price);
    AcarUnits units = acar_units(cell(row, c.distance_unit), cell(row, c.volume_unit), vehicle_units);
    v.km = units.km, v.litres = units.litres, v.imperial = units.imperial;
    v.partial = c.partial >= 0 ? cell(row, c.partial) : "No";
    v.missed = cell(row, c.missed), v.notes = cell(row, c.notes), v.tag = cell(row, c.payment);
    reader.fill(v);
}

void read_acar(const Header& h, const ImportText& rows, Reader& reader) {
    AcarFillColumns columns(h);
    each_row(rows, [&](const CsvRow& row) { read_acar_fill(columns, row, reader); });
}

// The order of a date pattern of Java's letters, as aCar's metadata and Fuelio's vehicle
// give their files' dates ("M/d/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd.MM.yyyy").
std::optional<DateOrder> java_date_order(std::string_view pattern) {
    size_t d = pattern.find('d'), m = pattern.find('M'), y = pattern.find('y');
    if (d == std::string_view::npos || m == std::string_view::npos || y == std::string_view::npos) return std::nullopt;
    if (y < m && m < d) return DateOrder::ymd;
    if (d < m && m < y) return DateOrder::dmy;
    if (m < d && d < y) return DateOrder::mdy;
    return std::nullopt;
}

// A title of aCar's whole export ("Fill-Up Records") is a line of one cell with no value
// below it in a one-column table: every table aCar writes has many columns.
bool acar_title(const CsvRow& row) { return row.cells.size() == 1 && !trimmed(row.cells[0]).empty(); }

std::string acar_section(const CsvRow& title) { return normalised(cell(title, 0)); }

bool acar_whole_file(const CsvRow& first) { return acar_title(first) && acar_section(first) == "metadata"; }

bool every_section(const CsvRow&, const Header&, const CsvRow&) { return true; }

// aCar's whole export: Metadata (the file's own date pattern), Vehicles (names and units),
// Fill-Up Records into the fuel log and Event Records (services, expenses) into the
// maintenance log, of the one vehicle the import is for; other sections (trips,
// reminders) are passed over.
void read_acar_whole(const CsvRow& first, const ImportText& rows, Reader& reader, const ImportSettings& settings,
                     ImportedFile& file) {
    struct FileVehicle {
        std::string name;  // as the file spells it
        AcarUnits units;
    };
    std::vector<FileVehicle> vehicles;
    // The file's own facts first, wherever its sections stand.
    each_section_row(rows, acar_title, every_section,
                     [&](const CsvRow& title, const Header& h, const CsvRow& row, size_t k) {
                         const std::string section = acar_section(title);
                         if (section == "metadata" && k == 0)
                             if (std::optional<DateOrder> order = java_date_order(cell(row, h.find({"date format"}))))
                                 reader.file_date_order(*order);
                         if (section == "vehicles") {
                             std::string d = normalised(cell(row, h.find({"distance unit"}))),
                                         u = normalised(cell(row, h.find({"volume unit"})));
                             AcarUnits units{d.rfind("kilo", 0) == 0 || d == "km", u.rfind("lit", 0) == 0,
                                             u.find("imperial") != std::string::npos || u.find("uk") != std::string::npos};
                             vehicles.push_back({cell(row, h.find({"name"})), units});
                         }
                         return true;
                     });
    // The vehicle of the file the import is for: its only one, or the one named.
    const FileVehicle* chosen = vehicles.size() == 1 ? &vehicles[0] : nullptr;
    std::string wanted = normalised(settings.file_vehicle.empty() ? settings.vehicle_name : settings.file_vehicle);
    for (const FileVehicle& v : vehicles)
        if (!wanted.empty() && normalised(v.name) == wanted) chosen = &v;
    if (!settings.file_vehicle.empty() && (!chosen || normalised(chosen->name) != wanted)) chosen = nullptr;
    if (!chosen) {
        std::string names;
        for (size_t i = 0; i < vehicles.size(); ++i)
            names += (i == 0 ? "" : i + 1 == vehicles.size() ? " and " : ", ") + vehicles[i].name;
        file.refusal = LineNote{
            first.line,
            vehicles.empty() ? std::string("the aCar file lists no vehicle in its Vehicles section: export it again "
                                           "from aCar")
                             : "the aCar file holds the vehicles " + names + (settings.file_vehicle.empty() ? "" : ", not " + settings.file_vehicle) +
                                   ": name the one to import with --file-vehicle NAME"};
        return;
    }
    const std::string owner = normalised(chosen->name);
    std::optional<AcarFillColumns> fill_columns;
    struct EventColumns {
        int vehicle, date, odo, distance, type, sub, cost, notes, tags;
    } events{};
    auto section = [&](const CsvRow& title, const Header& h, const CsvRow&) {
        if (acar_section(title) == "fill-up records") fill_columns.emplace(h);
        if (acar_section(title) == "event records")
            events = {h.find({"vehicle"}), h.find({"date"}),       h.find({"odometer reading"}),
                      h.find({"distance unit"}), h.find({"type"}), h.find({"sub types"}),
                      h.find({"total cost"}),   h.find({"notes"}), h.find({"tags"})};
        return true;
    };
    each_section_row(rows, acar_title, section, [&](const CsvRow& title, const Header&, const CsvRow& row, size_t) {
        const std::string name = acar_section(title);
        if (name == "fill-up records") read_acar_fill(*fill_columns, row, reader, owner, chosen->units);
        if (name != "event records" || normalised(cell(row, events.vehicle)) != owner) return true;
        // "Engine Oil, Oil Filter" says more than the event's type ("Service").
        std::string description = cell(row, events.sub);
        if (description.empty()) description = cell(row, events.type);
        AcarUnits units = acar_units(cell(row, events.distance), "", chosen->units);
        reader.entry({row.line, cell(row, events.date), cell(row, events.odo), description, cell(row, events.cost),
                      cell(row, events.notes), cell(row, events.tags), units.km});
        return true;
    });
}

bool marker_line(const CsvRow& row) { return normalised(cell(row, 0)).rfind("##", 0) == 0; }

// Drivvo writes sections, each "##Name" on a line of its own with its header below it.
void read_drivvo(const ImportText& rows, Reader& reader) {
    struct Columns {
        bool fuel = false, service = false, km = false, litres = false;
        int odo = -1, date = -1, cost = -1, notes = -1, volume = -1, price = -1, full = -1, missed = -1, type = -1;
    } c;
    auto section = [&](const CsvRow& title, const Header& h, const CsvRow& header) {
        if (std::optional<std::string> twice = column_named_twice(header.cells)) {
            reader.problem(header.line, "column " + *twice + " appears twice");
            return false;
        }
        std::string marker = normalised(cell(title, 0));
        c = Columns{};
        c.odo = h.find_part("odometer"), c.date = h.find({"date"}), c.cost = h.find({"total cost", "value", "cost"}),
        c.notes = h.find({"notes", "note", "observation"});
        c.km = c.odo >= 0 && h.names[static_cast<size_t>(c.odo)].find("(mi") == std::string::npos;
        c.fuel = marker.find("refuel") != std::string::npos || marker.find("fuel") != std::string::npos;
        c.service = marker.find("service") != std::string::npos || marker.find("expense") != std::string::npos;
        if (c.fuel) {
            c.volume = h.find({"volume", "quantity"}), c.price = h.find_part("price");
            c.full = h.find_part("filled tank"), c.missed = h.find_part("missed");
            c.litres = c.price < 0 || h.names[static_cast<size_t>(c.price)].find("gal") == std::string::npos;
        } else if (c.service) {
            c.type = h.find({"type", "service", "expense", "title", "description", "name"});
            if (c.type < 0) c.type = h.find_part("type");
        }
        return true;
    };
    each_section_row(rows, marker_line, section, [&](const CsvRow&, const Header&, const CsvRow& row, size_t) {
        if (c.fuel) {
            FillValues v;
            v.line = row.line;
            v.date = cell(row, c.date), v.odometer = cell(row, c.odo), v.volume = cell(row, c.volume);
            v.cost = cell(row, c.cost), v.price = cell(row, c.price);
            v.km = c.km, v.litres = c.litres;
            v.full = c.full >= 0 ? cell(row, c.full) : "Yes";
            v.missed = cell(row, c.missed), v.notes = cell(row, c.notes);
            reader.fill(v);
        } else if (c.service) {
            reader.entry({row.line, cell(row, c.date), cell(row, c.odo), cell(row, c.type), cell(row, c.cost),
                          cell(row, c.notes), "", c.km});
        }
        return true;
    });
}

// Names, their number and their order must all match, which is stricter than the search by name
// used for the other formats.
bool header_is(const Header& h, const std::vector<std::string>& names) { return h.names == names; }

void read_tml(const Header& h, const ImportText& rows, ImportedFile& file) {
    bool fuel = header_is(h, tml_fuel_header());
    std::vector<std::string> cells;
    each_row(rows, [&](const CsvRow& row) {
        // tml export guards cells a spreadsheet would take for formulas; the guard comes
        // off here, so that export and import give back every byte.
        cells.clear();
        for (const std::string& cell : row.cells) cells.push_back(csv_unguarded(cell));
        std::string why;
        if (fuel) {
            std::optional<FuelRecord> record = fuel_record_from_tml(cells, &why);
            if (!record) return file.problems.push_back({row.line, why});
            keep_fill(file, ImportedFill(row.line, *record, record->number == 1, false));
        } else {
            std::optional<MaintRecord> record = maint_record_from_tml(cells, &why);
            if (!record) return file.problems.push_back({row.line, why});
            keep_entry(file, ImportedEntry(row.line, *record, record->status == '1'));
        }
    });
}

// Fuelio's export: one vehicle a file, in sections each "## Name" on a line of its own
// (the rest of the line empty cells), its header below it. "## Vehicle" gives the units
// (DistUnit 0 km, 1 miles; FuelUnit 0 litres, 1 US gallons, 2 imperial gallons) and the
// pattern of the file's dates (ImportCSVDateFormat); "## Log" the fill-ups, its date
// column spelt "Data", "Price (optional)" the total paid and Full 0 a partial fill (1 and
// 2, a second tank, full); "## CostCategories" names the categories of "## Costs", whose
// costs go into the maintenance log (income and templates passed over).
std::string fuelio_section(const CsvRow& row) {
    std::string name;
    for (char c : normalised(cell(row, 0)))
        if (c != ' ' && c != '#') name += c;
    return name;
}

// The first column whose name begins with one of the texts ("odo (km)", "odo(km)").
int column_starting(const Header& h, std::initializer_list<const char*> starts) {
    for (const char* start : starts)
        for (size_t i = 0; i < h.names.size(); ++i)
            if (h.names[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
}

void read_fuelio(const ImportText& rows, Reader& reader) {
    bool km = true, litres = true, imperial = false;
    std::map<std::string, std::string> categories;
    // The vehicle and the cost categories first, wherever their sections stand.
    each_section_row(rows, marker_line, every_section,
                     [&](const CsvRow& title, const Header& h, const CsvRow& row, size_t k) {
                         const std::string section = fuelio_section(title);
                         if (section == "vehicle" && k == 0) {
                             std::string distance = cell(row, h.find({"distunit"})), fuel = cell(row, h.find({"fuelunit"}));
                             if (!distance.empty()) km = distance == "0";
                             if (!fuel.empty()) litres = fuel == "0", imperial = fuel == "2";
                             if (std::optional<DateOrder> order = java_date_order(cell(row, h.find({"importcsvdateformat"}))))
                                 reader.file_date_order(*order);
                         }
                         if (section == "costcategories")
                             categories[cell(row, h.find({"costtypeid"}))] = cell(row, h.find({"name"}));
                         return true;
                     });
    struct Columns {
        int date = -1, odo = -1, fuel = -1, full = -1, price = -1, volume_price = -1, notes = -1, missed = -1;
        int title = -1, type = -1, cost = -1, template_flag = -1, income = -1;
    } c;
    auto section = [&](const CsvRow& title, const Header& h, const CsvRow&) {
        const std::string name = fuelio_section(title);
        c = Columns{};
        if (name == "log")
            c.date = h.find({"data", "date"}), c.odo = column_starting(h, {"odo (", "odo(", "odo"}),
            c.fuel = column_starting(h, {"fuel (", "fuel(", "fuel"}), c.full = h.find({"full"}),
            c.price = column_starting(h, {"price"}), c.volume_price = h.find({"volumeprice"}),
            c.notes = column_starting(h, {"notes"}), c.missed = h.find({"missed"});
        if (name == "costs")
            c.title = h.find({"costtitle"}), c.date = h.find({"date"}), c.odo = h.find({"odo"}),
            c.type = h.find({"costtypeid"}), c.notes = h.find({"notes"}), c.cost = h.find({"cost"}),
            c.template_flag = h.find({"istemplate"}), c.income = h.find({"isincome"});
        return true;
    };
    each_section_row(rows, marker_line, section, [&](const CsvRow& title, const Header&, const CsvRow& row, size_t) {
        const std::string name = fuelio_section(title);
        if (name == "log") {
            FillValues v;
            v.line = row.line;
            v.date = cell(row, c.date), v.odometer = cell(row, c.odo), v.volume = cell(row, c.fuel);
            v.cost = cell(row, c.price), v.price = cell(row, c.volume_price);
            v.km = km, v.litres = litres, v.imperial = imperial;
            v.full = cell(row, c.full) == "0" ? "0" : "1";
            v.missed = cell(row, c.missed), v.notes = cell(row, c.notes);
            reader.fill(v);
        }
        if (name == "costs") {
            if (cell(row, c.income) == "1" || cell(row, c.template_flag) == "1") return true;
            auto category = categories.find(cell(row, c.type));
            std::string description = cell(row, c.title);
            if (description.empty() && category != categories.end()) description = category->second;
            reader.entry({row.line, cell(row, c.date), cell(row, c.odo), description, cell(row, c.cost),
                          cell(row, c.notes), category != categories.end() ? category->second : "", km, true});
        }
        return true;
    });
}

std::string joined(const std::vector<std::string>& names) {
    std::string line;
    for (const std::string& name : names) line += (line.empty() ? "" : ",") + name;
    return line;
}

bool tml_header(const Header& h) { return header_is(h, tml_fuel_header()) || header_is(h, tml_maint_header()); }

// What the formats are told apart by: the first line, and for a file of "##" sections
// whether one is Fuelio's "## Log" (Drivvo's files begin with "##" as well).
struct FileStart {
    CsvRow first;
    Header header;
    bool fuelio_log = false;
};

FileStart file_start(const ImportText& text, CsvRow first) {
    FileStart start{first, Header(first.cells)};
    if (marker_line(first)) {
        CsvReader rows = text.rows();
        CsvRow row;
        while (!start.fuelio_log && rows.next(row))
            start.fuelio_log = marker_line(row) && fuelio_section(row) == "log";
    }
    return start;
}

// One row a format, in the order a file's format is detected. A format detects the files
// it is taken for without --format; it fits the files it reads when named; its header and
// what it expects name it in a refusal; it reads the rows after the header.
struct FormatRow {
    ImportFormat format;
    const char* name;    // as --format takes it
    const char* header;  // "a LubeLogger header": the tracker as it spells itself
    std::string (*expects)();
    bool (*detects)(const FileStart& start);
    bool (*fits)(const FileStart& start);
    void (*read)(const FileStart& start, const ImportText& rows, Reader& reader, const ImportSettings& settings,
                 ImportedFile& file);
};

const FormatRow format_rows[] = {
    // Before Drivvo: both begin with "##".
    {.format = ImportFormat::fuelio,
     .name = "fuelio",
     .header = "a Fuelio export",
     .expects = [] { return std::string("sections \"## Vehicle\" and \"## Log\", the first line beginning with ##"); },
     .detects = [](const FileStart& start) { return start.fuelio_log; },
     .fits = [](const FileStart& start) { return start.fuelio_log; },
     .read = [](const FileStart&, const ImportText& rows, Reader& reader, const ImportSettings&, ImportedFile&) {
         read_fuelio(rows, reader);
     }},
    {.format = ImportFormat::drivvo,
     .name = "drivvo",
     .header = "a Drivvo header",
     .expects = [] { return std::string("a first line beginning with ##"); },
     .detects = [](const FileStart& start) { return marker_line(start.first); },
     .fits = [](const FileStart& start) { return marker_line(start.first); },
     .read = [](const FileStart&, const ImportText& rows, Reader& reader, const ImportSettings&, ImportedFile&) {
         read_drivvo(rows, reader);
     }},
    {.format = ImportFormat::tml,
     .name = "tml",
     .header = "a tml header",
     .expects = [] { return "a first line " + joined(tml_fuel_header()) + " or " + joined(tml_maint_header()); },
     .detects = [](const FileStart& start) { return tml_header(start.header); },
     .fits = [](const FileStart& start) { return tml_header(start.header); },
     .read = [](const FileStart& start, const ImportText& rows, Reader&, const ImportSettings&, ImportedFile& file) {
         file.keeps_order = true;
         read_tml(start.header, rows, file);
     }},
    {.format = ImportFormat::fuelly,
     .name = "fuelly",
     .header = "a Fuelly header",
     .expects =
         [] {
             return std::string(
                 "a first line of columns fuelup_date, odometer, gallons and price, or service_date and odometer");
         },
     .detects = [](const FileStart& start) { return start.header.has({"fuelup_date", "service_date"}); },
     .fits =
         [](const FileStart& start) {
             const Header& h = start.header;
             return (h.has({"fuelup_date"}) && h.has({"odometer"}) && h.has({"gallons", "litres", "liters"}) &&
                     h.has({"price"})) ||
                    (h.has({"service_date"}) && h.has({"odometer"}));
         },
     .read = [](const FileStart& start, const ImportText& rows, Reader& reader, const ImportSettings&,
                ImportedFile&) { read_fuelly(start.header, rows, reader); }},
    {.format = ImportFormat::acar,
     .name = "acar",
     .header = "an aCar header",
     .expects =
         [] {
             return std::string("a first line of columns Date, Odometer Reading and Volume; or aCar's whole "
                                "export, whose first line is Metadata");
         },
     .detects =
         [](const FileStart& start) {
             return start.header.has({"odometer reading"}) || acar_whole_file(start.first);
         },
     .fits =
         [](const FileStart& start) {
             const Header& h = start.header;
             return acar_whole_file(start.first) ||
                    (h.has({"date"}) && h.has({"odometer reading"}) && h.has({"volume"}));
         },
     .read = [](const FileStart& start, const ImportText& rows, Reader& reader, const ImportSettings& settings,
                ImportedFile& file) {
         if (acar_whole_file(start.first))
             read_acar_whole(start.first, rows, reader, settings, file);
         else
             read_acar(start.header, rows, reader);
     }},
    {.format = ImportFormat::lubelogger,
     .name = "lubelogger",
     .header = "a LubeLogger header",
     .expects =
         [] {
             return std::string("a first line of columns Date, Odometer and FuelConsumed, or Date, Odometer, "
                                "Description and Cost");
         },
     .detects = [](const FileStart& start) { return lubelogger_file(start.header); },
     .fits = [](const FileStart& start) { return lubelogger_file(start.header); },
     .read = [](const FileStart& start, const ImportText& rows, Reader& reader, const ImportSettings&,
                ImportedFile&) { read_lubelogger(start.header, rows, reader); }},
};

const FormatRow* format_row(ImportFormat format) {
    for (const FormatRow& row : format_rows)
        if (row.format == format) return &row;
    return nullptr;
}

// The format that detects the file, or nothing.
const FormatRow* detect(const FileStart& start) {
    for (const FormatRow& row : format_rows)
        if (row.detects(start)) return &row;
    return nullptr;
}

void read_file(const ImportText& text, const ImportSettings& settings, ImportedFile& file) {
    CsvRow first;
    if (!text.rows().next(first)) {
        file.problems.push_back({1, "the file holds no header line"});
        return;
    }
    const FileStart start = file_start(text, first);
    const FormatRow* format = settings.format == ImportFormat::automatic ? detect(start) : format_row(settings.format);
    if (!format) {
        file.refusal = LineNote{first.line, "no format reads this header: tml, lubelogger, fuelly, acar, "
                                            "drivvo and fuelio are read; export the file again from its tracker, or name "
                                            "its format with --format"};
        return;
    }
    if (!format->fits(start)) {
        file.refusal = LineNote{first.line, "not " + std::string(format->header) + ": it reads " + format->expects() +
                                                "; export the file again from its tracker, or name another "
                                                "format with --format"};
        return;
    }
    file.format = format->format;
    if (format->format != ImportFormat::drivvo && format->format != ImportFormat::fuelio)
        if (std::optional<std::string> twice = column_named_twice(first.cells)) {
            file.problems.push_back({first.line, "column " + *twice + " appears twice"});
            return;
        }
    Reader reader(settings, file);
    if (format->format != ImportFormat::tml) {
        format->read(start, text, reader, settings, file);
        if (!file.refusal) reader.decide();
        if (file.refusal) return;
        // What the first reading found is found again by the second.
        file.problems.clear();
        file.warnings.clear();
    }
    format->read(start, text, reader, settings, file);
}

}  // namespace

std::optional<ImportFormat> import_format_named(std::string_view name) {
    if (name == "auto") return ImportFormat::automatic;
    for (const FormatRow& row : format_rows)
        if (name == row.name) return row.format;
    return std::nullopt;
}

const char* import_format_name(ImportFormat format) {
    const FormatRow* row = format_row(format);
    return row ? row->name : "auto";
}

ImportedFile read_import_file(const ImportText& text, const ImportSettings& settings) {
    ImportedFile file;
    file.units = settings.vehicle_units;
    try {
        read_file(text, settings, file);
    } catch (const CsvError& e) {
        // A quote left open runs to the end of the file: its rows are none of them sure.
        file = ImportedFile{};
        file.units = settings.vehicle_units;
        file.problems.push_back({e.line, e.what});
        return file;
    }
    if (file.refusal) {
        file.problems.clear();
        file.warnings.clear();
        file.fills.clear();
        file.entries.clear();
        file.book_rows.clear();
    }
    return file;
}

ImportedFile read_import_file(std::string_view text, const ImportSettings& settings) {
    return read_import_file(import_text(text), settings);
}
