// Reading the CSV files of the trackers people move from: their columns found by header
// name, their units turned into miles and US gallons, their dates in the order asked for,
// every value put into the shape the log programs store when it is typed.
#include "exchange/import.h"

#include <tuple>
#include <algorithm>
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

namespace {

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

struct Header {
    std::vector<std::string> names;
    explicit Header(const std::vector<std::string>& cells) {
        for (const std::string& cell : cells) names.push_back(normalised(cell));
    }
    int find(std::initializer_list<const char*> alternatives) const {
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
    if (column < 0 || static_cast<size_t>(column) >= row.cells.size()) return "";
    return trimmed(row.cells[static_cast<size_t>(column)]);
}

std::optional<bool> flag(std::string_view text) {
    std::string t = normalised(text);
    if (t == "true" || t == "yes" || t == "y" || t == "1" || t == "t" || t == "x" || t == "sim") return true;
    if (t.empty() || t == "false" || t == "no" || t == "n" || t == "0" || t == "f" || t == "não" || t == "nao")
        return false;
    return std::nullopt;
}

double round_to(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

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
    const std::string* text = nullptr;
};

// The order the file's dates are in, from the dates themselves; a file whose dates can be
// read two ways, or that mixes day-first and month-first dates, is refused with one line.
std::variant<DateOrder, LineNote> order_of_dates(const std::vector<DatedCell>& dates) {
    std::optional<DatedCell> first[5];
    for (const DatedCell& d : dates) {
        auto& seen = first[static_cast<int>(order_hint(*d.text))];
        if (!seen) seen = d;
    }
    struct Kind {
        OrderHint hint;
        DateOrder order;
        const char* said;
    };
    const Kind kinds[] = {{OrderHint::day_first, DateOrder::dmy, "day first"},
                          {OrderHint::month_first, DateOrder::mdy, "month first"},
                          {OrderHint::year_first, DateOrder::ymd, "year first"}};
    auto quoted = [](const DatedCell& d) { return "\"" + *d.text + "\""; };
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

class Reader {
public:
    Reader(const ImportSettings& settings, ImportedFile& file) : settings_(settings), file_(file) {}

    bool metric_distance(bool file_says) const {
        return settings_.units == ImportUnits::metric || (settings_.units == ImportUnits::from_file && file_says);
    }
    bool metric_volume(bool file_says) const { return metric_distance(file_says); }

    void problem(int line, const std::string& text) { file_.problems.push_back({line, text}); }

    // The file's own word on its dates (aCar's metadata), taken unless --date-order says.
    void file_date_order(DateOrder order) { file_order_ = order; }

    // Rows are kept until the whole file is read: the order of the dates is decided from
    // all of them.
    void fill(const FillValues& v) { fills_.push_back(v); }
    void entry(const EntryValues& v) { entries_.push_back(v); }
    void trip(const TripValues& v) { trips_.push_back(v); }
    void reminder(const ReminderValues& v) { reminders_.push_back(v); }

    void finish() {
        if (settings_.date_order)
            order_ = *settings_.date_order;
        else if (file_order_)
            order_ = *file_order_;
        else {
            std::vector<DatedCell> dates;
            for (const FillValues& v : fills_) dates.push_back({v.line, &v.date});
            for (const EntryValues& v : entries_) dates.push_back({v.line, &v.date});
            for (const TripValues& v : trips_) dates.push_back({v.line, &v.date});
            for (const ReminderValues& v : reminders_) dates.push_back({v.line, &v.due_date});
            std::sort(dates.begin(), dates.end(), [](const DatedCell& a, const DatedCell& b) { return a.line < b.line; });
            std::variant<DateOrder, LineNote> verdict = order_of_dates(dates);
            if (const LineNote* refusal = std::get_if<LineNote>(&verdict)) {
                file_.refusal = *refusal;
                return;
            }
            order_ = std::get<DateOrder>(verdict);
        }
        distance_mark_ = decimal_mark_of({&FillValues::odometer}, {&EntryValues::odometer});
        amount_mark_ = decimal_mark_of({&FillValues::volume, &FillValues::cost, &FillValues::price}, {&EntryValues::cost});
        for (const FillValues& v : fills_) take_fill(v);
        for (const EntryValues& v : entries_) take_entry(v);
        for (const TripValues& v : trips_) take_trip(v);
        for (const ReminderValues& v : reminders_) take_reminder(v);
    }

private:
    // An amount (fuel, a cost, a price) and a reading, each with the decimal mark its
    // columns use.
    std::optional<double> number_of(std::string_view text) const { return tracker_number(text, amount_mark_); }
    std::optional<double> distance_of(std::string_view text) const { return tracker_number(text, distance_mark_); }

    // The decimal mark the file's cells of these columns use, told by the cells that can
    // only be read one way: "40,5" or "1.234,56" say a decimal comma, "40.5" or "1,234.56"
    // a point. Cells that say both, or neither, leave each cell to tell its own ("12,5",
    // "106,421"). The readings are told apart from the amounts: a file may give its
    // odometer as "16898.112" km and its costs as "45,50".
    DecimalMark decimal_mark_of(std::initializer_list<std::string FillValues::*> fill_columns,
                                std::initializer_list<std::string EntryValues::*> entry_columns) const {
        bool comma = false, point = false;
        auto look = [&](const std::string& cell) {
            size_t c = cell.rfind(','), p = cell.rfind('.');
            auto digits_after = [&](size_t at) {
                size_t n = 0;
                while (at + 1 + n < cell.size() && std::isdigit(static_cast<unsigned char>(cell[at + 1 + n]))) ++n;
                return n;
            };
            if (c != std::string::npos && p != std::string::npos) (c > p ? comma : point) = true;
            else if (c != std::string::npos && cell.find(',') == c && digits_after(c) != 3) comma = true;
            else if (p != std::string::npos && cell.find('.') == p && digits_after(p) != 3) point = true;
        };
        for (const FillValues& v : fills_)
            for (std::string FillValues::*column : fill_columns) look(v.*column);
        for (const EntryValues& v : entries_)
            for (std::string EntryValues::*column : entry_columns) look(v.*column);
        if (comma && !point) return DecimalMark::comma;
        if (point && !comma) return DecimalMark::point;
        return DecimalMark::unknown;
    }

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
        ImportedFill row;
        row.line = v.line;
        row.missed_before = missed.value_or(false);
        FuelRecord& r = row.record;
        r.date = *day;
        r.odometer = shaped("%08.1f", miles) + " ";
        r.gallons = shaped("%05.1f", gallons) + "   ";
        r.fill = full ? 'Y' : 'N';
        r.mpg = double_zero_bytes();
        r.cost = shaped("%06.2f", paid) + "  ";
        r.paid = code_letter(v.tag, settings_.paid_texts, 'A');
        r.comments = field_text(v.notes, 18, "comments", v.line, file_);
        file_.fills.push_back(row);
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
        ImportedEntry row;
        row.line = v.line;
        MaintRecord& r = row.record;
        r.date = *day;
        r.odometer = shaped("%06.0f", miles) + " ";
        std::string description = v.description.empty() ? v.notes : v.description;
        r.description = field_text(description, 24, "description", v.line, file_);
        r.cost = shaped("%08.2f", v.tax ? 0.0 : paid) + " ";
        r.tax = shaped("%06.2f", v.tax ? paid : 0.0) + " ";
        r.total = total_text(r.cost, r.tax);
        r.codes = std::string{' ', code_letter(v.tag, settings_.maint_texts, 'G'), ' '};
        file_.entries.push_back(row);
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
    std::vector<FillValues> fills_;
    std::vector<EntryValues> entries_;
    std::vector<TripValues> trips_;
    std::vector<ReminderValues> reminders_;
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

void read_lubelogger(const Header& h, const std::vector<CsvRow>& rows, Reader& reader) {
    if (lubelogger_fuel(h)) {
        int volume = h.find({"fuelconsumed", "gallons", "litres", "liters"});
        bool litres = h.names[static_cast<size_t>(volume)] == "litres" || h.names[static_cast<size_t>(volume)] == "liters";
        int date = h.find({"date"}), odo = h.find({"odometer", "odo"}), cost = h.find({"cost", "total cost"});
        int full = h.find({"isfilltofull"}), missed = h.find({"missedfuelup"}), notes = h.find({"notes"}),
            tags = h.find({"tags"});
        for (size_t i = 1; i < rows.size(); ++i) {
            const CsvRow& row = rows[i];
            FillValues v;
            v.line = row.line;
            v.date = cell(row, date), v.odometer = cell(row, odo), v.volume = cell(row, volume), v.cost = cell(row, cost);
            v.km = litres, v.litres = litres;
            // FuelConsumed names no unit: LubeLogger keeps its units as a setting.
            v.says_units = litres || h.names[static_cast<size_t>(volume)] == "gallons";
            v.full = full >= 0 ? cell(row, full) : "True";
            v.missed = cell(row, missed), v.notes = cell(row, notes), v.tag = cell(row, tags);
            reader.fill(v);
        }
        return;
    }
    if (lubelogger_odometer(h)) {
        int date = h.find({"date"}), initial = h.find({"initialodometer"}), odo = h.find({"odometer"}),
            notes = h.find({"notes"});
        for (size_t i = 1; i < rows.size(); ++i)
            reader.trip({rows[i].line, cell(rows[i], date), cell(rows[i], initial), cell(rows[i], odo),
                         cell(rows[i], notes)});
        return;
    }
    if (lubelogger_reminders(h)) {
        int description = h.find({"description"}), metric = h.find({"metric"}), notes = h.find({"notes"}),
            due = h.find({"duedate"}), odo = h.find({"dueodometer"});
        for (size_t i = 1; i < rows.size(); ++i)
            reader.reminder({rows[i].line, cell(rows[i], description), cell(rows[i], metric), cell(rows[i], notes),
                             cell(rows[i], due), cell(rows[i], odo)});
        return;
    }
    // Service, repair and upgrade records share one shape; a tax record has no odometer and
    // its amount is a tax.
    const bool tax = lubelogger_tax(h);
    int date = h.find({"date"}), odo = h.find({"odometer", "odo"}), description = h.find({"description"}),
        cost = h.find({"cost", "total cost"}), notes = h.find({"notes"}), tags = h.find({"tags"});
    for (size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        reader.entry({row.line, cell(row, date), cell(row, odo), cell(row, description), cell(row, cost),
                      cell(row, notes), cell(row, tags), false, false, tax});
    }
}

void read_fuelly(const Header& h, const std::vector<CsvRow>& rows, Reader& reader) {
    if (h.has({"fuelup_date"})) {
        int date = h.find({"fuelup_date"}), odo = h.find({"odometer"}), volume = h.find({"gallons", "litres", "liters"}),
            price = h.find({"price"}), partial = h.find({"partial_fuelup"}), missed = h.find({"missed_fuelup"}),
            notes = h.find({"notes"}), tags = h.find({"tags"});
        bool km = h.has({"km"}), litres = volume >= 0 && h.names[static_cast<size_t>(volume)] != "gallons";
        for (size_t i = 1; i < rows.size(); ++i) {
            const CsvRow& row = rows[i];
            FillValues v;
            v.line = row.line;
            v.date = cell(row, date), v.odometer = cell(row, odo), v.volume = cell(row, volume), v.price = cell(row, price);
            v.km = km, v.litres = litres;
            v.partial = partial >= 0 ? cell(row, partial) : "0";
            v.missed = cell(row, missed), v.notes = cell(row, notes), v.tag = cell(row, tags);
            reader.fill(v);
        }
        return;
    }
    int date = h.find({"service_date"}), odo = h.find({"odometer"}), price = h.find({"price"}),
        type = h.find({"service_type"}), sub = h.find({"sub_service_types"}), notes = h.find({"notes"}),
        tags = h.find({"tags"});
    for (size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        std::string description = cell(row, type);
        if (description.empty()) description = cell(row, sub);
        reader.entry({row.line, cell(row, date), cell(row, odo), description, cell(row, price), cell(row, notes),
                      cell(row, tags), false});
    }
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

// Rows 1.. of a Fill-Up Records table (rows[0] its header), those of one vehicle when the
// table names vehicles.
void read_acar_fills(const Header& h, const std::vector<CsvRow>& rows, size_t first, size_t end, Reader& reader,
                     const std::string& vehicle = "", const AcarUnits& vehicle_units = {}) {
    int date = h.find({"date"}), odo = h.find({"odometer reading"}), distance_unit = h.find({"distance unit"}),
        volume = h.find({"volume"}), volume_unit = h.find({"volume unit"}), price = h.find({"price per unit"}),
        cost = h.find({"total cost"}), payment = h.find({"payment"}), partial = h.find({"partial fill-up?"}),
        missed = h.find({"previously missed fill-ups?"}), notes = h.find({"notes"}), owner = h.find({"vehicle"});
    for (size_t i = first; i < end; ++i) {
        const CsvRow& row = rows[i];
        if (!vehicle.empty() && normalised(cell(row, owner)) != vehicle) continue;
        FillValues v;
        v.line = row.line;
        v.date = cell(row, date), v.odometer = cell(row, odo), v.volume = cell(row, volume);
        v.cost = cell(row, cost), v.price = cell(row, price);
        AcarUnits units = acar_units(cell(row, distance_unit), cell(row, volume_unit), vehicle_units);
        v.km = units.km, v.litres = units.litres, v.imperial = units.imperial;
        v.partial = partial >= 0 ? cell(row, partial) : "No";
        v.missed = cell(row, missed), v.notes = cell(row, notes), v.tag = cell(row, payment);
        reader.fill(v);
    }
}

void read_acar(const Header& h, const std::vector<CsvRow>& rows, Reader& reader) {
    read_acar_fills(h, rows, 1, rows.size(), reader);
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

// A section of aCar's whole export: its title line ("Fill-Up Records"), its header below
// it, its rows to the next title.
struct AcarSection {
    std::string title;  // normalised
    size_t header = 0, end = 0;
};

// A title is a line of one cell with no value below it in a one-column table: every table
// aCar writes has many columns.
bool acar_title(const CsvRow& row) { return row.cells.size() == 1 && !trimmed(row.cells[0]).empty(); }

std::vector<AcarSection> acar_sections(const std::vector<CsvRow>& rows) {
    std::vector<AcarSection> sections;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!acar_title(rows[i])) continue;
        AcarSection section{normalised(cell(rows[i], 0)), i + 1, i + 1};
        size_t end = i + 1;
        while (end < rows.size() && !acar_title(rows[end])) ++end;
        section.end = end;
        sections.push_back(section);
        i = end - 1;
    }
    return sections;
}

bool acar_whole_file(const std::vector<CsvRow>& rows) {
    return !rows.empty() && acar_title(rows[0]) && normalised(cell(rows[0], 0)) == "metadata";
}

// aCar's whole export: Metadata (the file's own date pattern), Vehicles (names and units),
// Fill-Up Records into the fuel log and Event Records (services, expenses) into the
// maintenance log, of the one vehicle the import is for; other sections (trips,
// reminders) are passed over.
void read_acar_whole(const std::vector<CsvRow>& rows, Reader& reader, const ImportSettings& settings,
                     ImportedFile& file) {
    std::vector<AcarSection> sections = acar_sections(rows);
    auto header_of_section = [&](const AcarSection& s) {
        return Header(s.header < s.end ? rows[s.header].cells : std::vector<std::string>{});
    };
    struct FileVehicle {
        std::string name;  // as the file spells it
        AcarUnits units;
    };
    std::vector<FileVehicle> vehicles;
    for (const AcarSection& s : sections) {
        Header h = header_of_section(s);
        if (s.title == "metadata" && s.header + 1 < s.end) {
            std::optional<DateOrder> order = java_date_order(cell(rows[s.header + 1], h.find({"date format"})));
            if (order) reader.file_date_order(*order);
        }
        if (s.title == "vehicles") {
            int name = h.find({"name"}), volume = h.find({"volume unit"}), distance = h.find({"distance unit"});
            for (size_t i = s.header + 1; i < s.end; ++i) {
                std::string d = normalised(cell(rows[i], distance)), u = normalised(cell(rows[i], volume));
                AcarUnits units{d.rfind("kilo", 0) == 0 || d == "km", u.rfind("lit", 0) == 0,
                                u.find("imperial") != std::string::npos || u.find("uk") != std::string::npos};
                vehicles.push_back({cell(rows[i], name), units});
            }
        }
    }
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
            rows[0].line,
            vehicles.empty() ? std::string("the aCar file lists no vehicle in its Vehicles section: export it again "
                                           "from aCar")
                             : "the aCar file holds the vehicles " + names + (settings.file_vehicle.empty() ? "" : ", not " + settings.file_vehicle) +
                                   ": name the one to import with --file-vehicle NAME"};
        return;
    }
    const std::string owner = normalised(chosen->name);
    for (const AcarSection& s : sections) {
        Header h = header_of_section(s);
        if (s.title == "fill-up records") read_acar_fills(h, rows, s.header + 1, s.end, reader, owner, chosen->units);
        if (s.title != "event records") continue;
        int vehicle = h.find({"vehicle"}), date = h.find({"date"}), odo = h.find({"odometer reading"}),
            distance = h.find({"distance unit"}), type = h.find({"type"}), sub = h.find({"sub types"}),
            cost = h.find({"total cost"}), notes = h.find({"notes"}), tags = h.find({"tags"});
        for (size_t i = s.header + 1; i < s.end; ++i) {
            const CsvRow& row = rows[i];
            if (normalised(cell(row, vehicle)) != owner) continue;
            // "Engine Oil, Oil Filter" says more than the event's type ("Service").
            std::string description = cell(row, sub);
            if (description.empty()) description = cell(row, type);
            AcarUnits units = acar_units(cell(row, distance), "", chosen->units);
            reader.entry({row.line, cell(row, date), cell(row, odo), description, cell(row, cost), cell(row, notes),
                          cell(row, tags), units.km});
        }
    }
}

// Drivvo writes sections, each "##Name" on a line of its own with its header below it.
void read_drivvo(const std::vector<CsvRow>& rows, Reader& reader) {
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string marker = normalised(cell(rows[i], 0));
        if (marker.rfind("##", 0) != 0) continue;
        if (i + 1 >= rows.size()) break;
        Header h(rows[i + 1].cells);
        if (std::optional<std::string> twice = column_named_twice(rows[i + 1].cells)) {
            reader.problem(rows[i + 1].line, "column " + *twice + " appears twice");
            break;
        }
        size_t end = i + 2;
        while (end < rows.size() && normalised(cell(rows[end], 0)).rfind("##", 0) != 0) ++end;
        int odo = h.find_part("odometer"), date = h.find({"date"}), cost = h.find({"total cost", "value", "cost"}),
            notes = h.find({"notes", "note", "observation"});
        bool km = odo >= 0 && h.names[static_cast<size_t>(odo)].find("(mi") == std::string::npos;
        bool fuel = marker.find("refuel") != std::string::npos || marker.find("fuel") != std::string::npos;
        bool service = marker.find("service") != std::string::npos || marker.find("expense") != std::string::npos;
        if (fuel) {
            int volume = h.find({"volume", "quantity"}), price = h.find_part("price");
            int full = h.find_part("filled tank"), missed = h.find_part("missed"), fuel_name = h.find({"fuel"});
            bool litres = price < 0 || h.names[static_cast<size_t>(price)].find("gal") == std::string::npos;
            (void)fuel_name;
            for (size_t k = i + 2; k < end; ++k) {
                const CsvRow& row = rows[k];
                FillValues v;
                v.line = row.line;
                v.date = cell(row, date), v.odometer = cell(row, odo), v.volume = cell(row, volume);
                v.cost = cell(row, cost), v.price = cell(row, price);
                v.km = km, v.litres = litres;
                v.full = full >= 0 ? cell(row, full) : "Yes";
                v.missed = cell(row, missed), v.notes = cell(row, notes);
                reader.fill(v);
            }
        } else if (service) {
            int type = h.find({"type", "service", "expense", "title", "description", "name"});
            if (type < 0) type = h.find_part("type");
            for (size_t k = i + 2; k < end; ++k) {
                const CsvRow& row = rows[k];
                reader.entry({row.line, cell(row, date), cell(row, odo), cell(row, type), cell(row, cost),
                              cell(row, notes), "", km});
            }
        }
        i = end - 1;
    }
}

bool header_is(const Header& h, const std::vector<std::string>& names) { return h.names == names; }

void read_tml(const Header& h, const std::vector<CsvRow>& rows, ImportedFile& file) {
    bool fuel = header_is(h, tml_fuel_header());
    for (size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        // tml export guards cells a spreadsheet would take for formulas; the guard comes
        // off here, so that export and import give back every byte.
        std::vector<std::string> cells;
        for (const std::string& cell : row.cells) cells.push_back(csv_unguarded(cell));
        std::string why;
        if (fuel) {
            std::optional<FuelRecord> record = fuel_record_from_tml(cells, &why);
            if (!record) {
                file.problems.push_back({row.line, why});
                continue;
            }
            file.fills.push_back({row.line, *record, record->number == 1, false});
        } else {
            std::optional<MaintRecord> record = maint_record_from_tml(cells, &why);
            if (!record) {
                file.problems.push_back({row.line, why});
                continue;
            }
            file.entries.push_back({row.line, *record, record->status == '1'});
        }
    }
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

bool fuelio_file(const std::vector<CsvRow>& rows) {
    if (rows.empty() || normalised(cell(rows[0], 0)).rfind("##", 0) != 0) return false;
    for (const CsvRow& row : rows)
        if (normalised(cell(row, 0)).rfind("##", 0) == 0 && fuelio_section(row) == "log") return true;
    return false;
}

// The first column whose name begins with one of the texts ("odo (km)", "odo(km)").
int column_starting(const Header& h, std::initializer_list<const char*> starts) {
    for (const char* start : starts)
        for (size_t i = 0; i < h.names.size(); ++i)
            if (h.names[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
}

void read_fuelio(const std::vector<CsvRow>& rows, Reader& reader) {
    struct Section {
        std::string name;
        size_t header = 0, end = 0;
    };
    std::vector<Section> sections;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (normalised(cell(rows[i], 0)).rfind("##", 0) != 0) continue;
        size_t end = i + 1;
        while (end < rows.size() && normalised(cell(rows[end], 0)).rfind("##", 0) != 0) ++end;
        sections.push_back({fuelio_section(rows[i]), i + 1, end});
        i = end - 1;
    }
    auto header_of = [&](const Section& s) {
        return Header(s.header < s.end ? rows[s.header].cells : std::vector<std::string>{});
    };
    bool km = true, litres = true, imperial = false;
    std::map<std::string, std::string> categories;
    for (const Section& s : sections) {
        Header h = header_of(s);
        if (s.name == "vehicle" && s.header + 1 < s.end) {
            const CsvRow& vehicle = rows[s.header + 1];
            std::string distance = cell(vehicle, h.find({"distunit"})), fuel = cell(vehicle, h.find({"fuelunit"}));
            if (!distance.empty()) km = distance == "0";
            if (!fuel.empty()) litres = fuel == "0", imperial = fuel == "2";
            if (std::optional<DateOrder> order = java_date_order(cell(vehicle, h.find({"importcsvdateformat"}))))
                reader.file_date_order(*order);
        }
        if (s.name == "costcategories")
            for (size_t i = s.header + 1; i < s.end; ++i)
                categories[cell(rows[i], h.find({"costtypeid"}))] = cell(rows[i], h.find({"name"}));
    }
    for (const Section& s : sections) {
        Header h = header_of(s);
        if (s.name == "log") {
            int date = h.find({"data", "date"}), odo = column_starting(h, {"odo (", "odo(", "odo"}),
                fuel = column_starting(h, {"fuel (", "fuel(", "fuel"}), full = h.find({"full"}),
                price = column_starting(h, {"price"}), volume_price = h.find({"volumeprice"}),
                notes = column_starting(h, {"notes"}), missed = h.find({"missed"});
            for (size_t i = s.header + 1; i < s.end; ++i) {
                const CsvRow& row = rows[i];
                FillValues v;
                v.line = row.line;
                v.date = cell(row, date), v.odometer = cell(row, odo), v.volume = cell(row, fuel);
                v.cost = cell(row, price), v.price = cell(row, volume_price);
                v.km = km, v.litres = litres, v.imperial = imperial;
                v.full = cell(row, full) == "0" ? "0" : "1";
                v.missed = cell(row, missed), v.notes = cell(row, notes);
                reader.fill(v);
            }
        }
        if (s.name == "costs") {
            int title = h.find({"costtitle"}), date = h.find({"date"}), odo = h.find({"odo"}),
                type = h.find({"costtypeid"}), notes = h.find({"notes"}), cost = h.find({"cost"}),
                template_flag = h.find({"istemplate"}), income = h.find({"isincome"});
            for (size_t i = s.header + 1; i < s.end; ++i) {
                const CsvRow& row = rows[i];
                if (cell(row, income) == "1" || cell(row, template_flag) == "1") continue;
                std::string category = categories.count(cell(row, type)) ? categories[cell(row, type)] : "";
                std::string description = cell(row, title);
                if (description.empty()) description = category;
                reader.entry({row.line, cell(row, date), cell(row, odo), description, cell(row, cost), cell(row, notes),
                              category, km, true});
            }
        }
    }
}

std::string joined(const std::vector<std::string>& names) {
    std::string line;
    for (const std::string& name : names) line += (line.empty() ? "" : ",") + name;
    return line;
}

bool drivvo_header(const std::vector<CsvRow>& rows) { return normalised(cell(rows[0], 0)).rfind("##", 0) == 0; }
bool tml_header(const Header& h) { return header_is(h, tml_fuel_header()) || header_is(h, tml_maint_header()); }

// One row a format, in the order a file's format is detected. A format detects the files
// it is taken for without --format; it fits the files it reads when named; its header and
// what it expects name it in a refusal; it reads the rows after the header.
struct FormatRow {
    ImportFormat format;
    const char* name;    // as --format takes it
    const char* header;  // "a LubeLogger header": the tracker as it spells itself
    std::string (*expects)();
    bool (*detects)(const Header& h, const std::vector<CsvRow>& rows);
    bool (*fits)(const Header& h, const std::vector<CsvRow>& rows);
    void (*read)(const Header& h, const std::vector<CsvRow>& rows, Reader& reader, const ImportSettings& settings,
                 ImportedFile& file);
};

const FormatRow format_rows[] = {
    // Before Drivvo: both begin with "##".
    {.format = ImportFormat::fuelio,
     .name = "fuelio",
     .header = "a Fuelio export",
     .expects = [] { return std::string("sections \"## Vehicle\" and \"## Log\", the first line beginning with ##"); },
     .detects = [](const Header&, const std::vector<CsvRow>& rows) { return fuelio_file(rows); },
     .fits = [](const Header&, const std::vector<CsvRow>& rows) { return fuelio_file(rows); },
     .read = [](const Header&, const std::vector<CsvRow>& rows, Reader& reader, const ImportSettings&,
                ImportedFile&) { read_fuelio(rows, reader); }},
    {.format = ImportFormat::drivvo,
     .name = "drivvo",
     .header = "a Drivvo header",
     .expects = [] { return std::string("a first line beginning with ##"); },
     .detects = [](const Header&, const std::vector<CsvRow>& rows) { return drivvo_header(rows); },
     .fits = [](const Header&, const std::vector<CsvRow>& rows) { return drivvo_header(rows); },
     .read = [](const Header&, const std::vector<CsvRow>& rows, Reader& reader, const ImportSettings&,
                ImportedFile&) { read_drivvo(rows, reader); }},
    {.format = ImportFormat::tml,
     .name = "tml",
     .header = "a tml header",
     .expects = [] { return "a first line " + joined(tml_fuel_header()) + " or " + joined(tml_maint_header()); },
     .detects = [](const Header& h, const std::vector<CsvRow>&) { return tml_header(h); },
     .fits = [](const Header& h, const std::vector<CsvRow>&) { return tml_header(h); },
     .read = [](const Header& h, const std::vector<CsvRow>& rows, Reader&, const ImportSettings&,
                ImportedFile& file) {
         file.keeps_order = true;
         read_tml(h, rows, file);
     }},
    {.format = ImportFormat::fuelly,
     .name = "fuelly",
     .header = "a Fuelly header",
     .expects =
         [] {
             return std::string(
                 "a first line of columns fuelup_date, odometer, gallons and price, or service_date and odometer");
         },
     .detects = [](const Header& h, const std::vector<CsvRow>&) { return h.has({"fuelup_date", "service_date"}); },
     .fits =
         [](const Header& h, const std::vector<CsvRow>&) {
             return (h.has({"fuelup_date"}) && h.has({"odometer"}) && h.has({"gallons", "litres", "liters"}) &&
                     h.has({"price"})) ||
                    (h.has({"service_date"}) && h.has({"odometer"}));
         },
     .read = [](const Header& h, const std::vector<CsvRow>& rows, Reader& reader, const ImportSettings&,
                ImportedFile&) { read_fuelly(h, rows, reader); }},
    {.format = ImportFormat::acar,
     .name = "acar",
     .header = "an aCar header",
     .expects =
         [] {
             return std::string("a first line of columns Date, Odometer Reading and Volume; or aCar's whole "
                                "export, whose first line is Metadata");
         },
     .detects =
         [](const Header& h, const std::vector<CsvRow>& rows) {
             return h.has({"odometer reading"}) || acar_whole_file(rows);
         },
     .fits =
         [](const Header& h, const std::vector<CsvRow>& rows) {
             return acar_whole_file(rows) || (h.has({"date"}) && h.has({"odometer reading"}) && h.has({"volume"}));
         },
     .read = [](const Header& h, const std::vector<CsvRow>& rows, Reader& reader, const ImportSettings& settings,
                ImportedFile& file) {
         if (acar_whole_file(rows))
             read_acar_whole(rows, reader, settings, file);
         else
             read_acar(h, rows, reader);
     }},
    {.format = ImportFormat::lubelogger,
     .name = "lubelogger",
     .header = "a LubeLogger header",
     .expects =
         [] {
             return std::string("a first line of columns Date, Odometer and FuelConsumed, or Date, Odometer, "
                                "Description and Cost");
         },
     .detects = [](const Header& h, const std::vector<CsvRow>&) { return lubelogger_file(h); },
     .fits = [](const Header& h, const std::vector<CsvRow>&) { return lubelogger_file(h); },
     .read = [](const Header& h, const std::vector<CsvRow>& rows, Reader& reader, const ImportSettings&,
                ImportedFile&) { read_lubelogger(h, rows, reader); }},
};

const FormatRow* format_row(ImportFormat format) {
    for (const FormatRow& row : format_rows)
        if (row.format == format) return &row;
    return nullptr;
}

// The format that detects the file, or nothing.
const FormatRow* detect(const std::vector<CsvRow>& rows) {
    if (rows.empty()) return nullptr;
    Header h(rows[0].cells);
    for (const FormatRow& row : format_rows)
        if (row.detects(h, rows)) return &row;
    return nullptr;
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

ImportedFile read_import_file(std::string_view text, const ImportSettings& settings) {
    ImportedFile file;
    file.units = settings.vehicle_units;
    std::vector<CsvRow> rows;
    try {
        rows = read_csv(text);
    } catch (const CsvError& e) {
        file.problems.push_back({e.line, e.what});
        return file;
    }
    if (rows.empty()) {
        file.problems.push_back({1, "the file holds no header line"});
        return file;
    }
    const FormatRow* format = settings.format == ImportFormat::automatic ? detect(rows) : format_row(settings.format);
    if (!format) {
        file.refusal = LineNote{rows[0].line, "no format reads this header: tml, lubelogger, fuelly, acar, "
                                              "drivvo and fuelio are read; export the file again from its tracker, or name "
                                              "its format with --format"};
        return file;
    }
    Header h(rows[0].cells);
    if (!format->fits(h, rows)) {
        file.refusal = LineNote{rows[0].line, "not " + std::string(format->header) + ": it reads " + format->expects() +
                                                  "; export the file again from its tracker, or name another "
                                                  "format with --format"};
        return file;
    }
    file.format = format->format;
    if (format->format != ImportFormat::drivvo && format->format != ImportFormat::fuelio)
        if (std::optional<std::string> twice = column_named_twice(rows[0].cells)) {
            file.problems.push_back({rows[0].line, "column " + *twice + " appears twice"});
            return file;
        }
    Reader reader(settings, file);
    format->read(h, rows, reader, settings, file);
    if (!file.refusal) reader.finish();
    if (file.refusal) {
        file.problems.clear();
        file.warnings.clear();
    }
    std::sort(file.problems.begin(), file.problems.end(),
              [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
    return file;
}
