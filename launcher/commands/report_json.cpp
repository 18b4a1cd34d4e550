// tml report KIND --json: the records a report lists and its totals as one JSON object per
// vehicle, selected by the same options and the same scans as the printed report, so that
// a script reads exactly the records a reader sees listed.
#include "json_output.h"
#include "files/log_file.h"
#include "files/maint_log_file.h"
#include "kinds.h"
#include "ledger/due_list.h"
#include "reports.h"

namespace {

// Builds the JSON form of a report from the records its scan hands out or from figures computed
// elsewhere. report_json picks a builder by the request code. The fuel, maintenance and trip
// builders loop over a scan that also fills the totals passed to it, so totals are read only after
// the loop has ended. Card reports turn each field into a value by the shape its layout gives it,
// and the tire and loan builders add computed figures to that. A value that is blank or cannot be
// had is mostly written as null, so that a script can tell it from a zero.
char folded(char code) { return (code >= 'a' && code <= 'z') ? static_cast<char>(code - 32) : code; }

// A blank or zero byte means no code and gives null; a letter comes out in upper case, so 'p' and
// 'P' both give "P".
Json code_json(char code) { return code == ' ' || code == '\0' ? Json(nullptr) : Json(std::string(1, folded(code))); }

Json fuel_json(RecordFile& log, const ReportOptions& options, Units units) {
    ScanReads reads(log);
    FuelScan scan = start_fuel_scan(log);
    FuelTotals totals;
    Json records = Json::array();
    while (std::optional<FuelRecord> record = next_listed_fuel_record(scan, options, totals)) {
        // The scan has already counted the record it just returned, so listed is 1 for the first
        // one. That record opens the period: its odometer, full flag and MPG are given, but its
        // date, gallons, cost, paid code and comments are null.
        const bool beginning = scan.listed == 1;
        Json r;
        r["record"] = scan.listed;
        r["date"] = beginning ? Json(nullptr) : json_log_date(record->date);
        r["odometer"] = json_number(record->odometer_value(), 1);
        r["gallons"] = beginning ? Json(nullptr) : json_number(record->gallons_value(), 1);
        r["full"] = record->full_fill();
        // An MPG of 0 stands for none and becomes null, so a script averaging the column does not
        // take it for a real figure.
        r["mpg"] = record->mpg_value() > 0 ? json_number(record->mpg_value(), 1) : Json(nullptr);
        r["cost"] = beginning ? Json(nullptr) : json_number(record->cost_value(), 2);
        r["paid"] = beginning ? Json(nullptr) : code_json(record->paid);
        r["comments"] = beginning ? Json(nullptr) : json_text(record->comments);
        records.push_back(r);
    }
    // Has to follow the loop, since it works from the totals the scan has filled.
    FuelAverage average = fuel_average(log, options, totals, units);
    Json j;
    j["records"] = records;
    // With partial_paid set the miles are given as 0, while gallons and cost keep what the scan
    // added up.
    j["totals"] = {{"miles", json_number(options.partial_paid ? 0 : totals.miles, 1)},
                   {"gallons", json_number(totals.gallons, 1)},
                   {"cost", json_number(totals.cost, 2)},
                   {"average_mpg", average.mpg > 0 ? json_number(average.mpg, 1) : Json(nullptr)}};
    return j;
}

Json amounts_json(const MaintAmounts& a) {
    return {{"cost", json_number(a.cost, 2)}, {"tax", json_number(a.tax, 2)}, {"total", json_number(a.total, 2)}};
}

// Unlike the fuel and trip scans, an empty result here does not end the loop; maint_scan_done
// alone decides that.
Json maint_json(RecordFile& log, const ReportOptions& options) {
    ScanReads reads(log);
    MaintScan scan = start_maint_scan(log);
    MaintTotals totals;
    Json records = Json::array();
    while (!maint_scan_done(scan)) {
        std::optional<MaintRecord> record = next_selected_maint_record(scan, options, totals);
        // The scan passed over something that is not to be listed. Leaving the loop here would
        // drop the selected records that follow.
        if (!record) continue;
        Json r;
        // scan.next already points past the record just returned: when it is 8, this record is
        // number 7.
        r["record"] = scan.next - 1;
        r["date"] = json_log_date(record->date);
        // The date is given even when it is marked hidden; the flag leaves it to the reader of the
        // JSON whether to show it.
        r["date_hidden"] = record->hidden == 'Y';
        // An odometer of 0 counts as not entered and gives null.
        r["odometer"] = record->odometer_value() > 0 ? json_number(record->odometer_value(), 0) : Json(nullptr);
        r["description"] = json_text(record->description);
        r["cost"] = json_number(record->cost_value(), 2);
        r["tax"] = json_number(record->tax_value(), 2);
        r["total"] = json_number(record->total_value(), 2);
        // Three blanks make codes[0] to codes[2] readable even when the field is empty. A field
        // holding just "G" gives paid "G", code null and loan "none".
        const std::string codes = record->codes + "   ";
        r["paid"] = code_json(codes[0]);
        r["code"] = code_json(codes[1]);
        r["loan"] = codes[2] == '*' ? "counted" : codes[2] == '#' ? "not_counted" : "none";
        records.push_back(r);
    }
    Json j;
    j["records"] = records;
    j["totals"] = amounts_json(totals.grand);
    // Added after the grand amounts, because assigning the whole totals object later would wipe
    // this key out.
    j["totals"]["loans"] = amounts_json(totals.loans);
    return j;
}

Json travel_json(RecordFile& log, const ReportOptions& options) {
    ScanReads reads(log);
    TravelScan scan = start_travel_scan(log);
    TravelTotals totals;
    Json records = Json::array();
    // An empty result ends this scan, so nothing has to be tested inside the loop.
    while (std::optional<TravelRecord> trip = next_listed_trip(scan, options, totals)) {
        Json r;
        // As in maint_json, next is one past the trip just returned.
        r["record"] = scan.next - 1;
        r["date"] = json_log_date(trip->date);
        r["start"] = json_number(trip->start_value(), 1);
        r["end"] = json_number(trip->end_value(), 1);
        r["miles"] = json_number(trip->miles(), 1);
        r["code"] = code_json(trip->code);
        r["destination"] = json_text(trip->destination);
        r["purpose"] = json_text(trip->purpose);
        r["tolls"] = json_number(trip->tolls_value(), 2);
        records.push_back(r);
    }
    Json j;
    j["records"] = records;
    j["totals"] = {{"trips", totals.trips}, {"miles", json_number(totals.miles, 1)}, {"tolls", json_number(totals.tolls, 2)}};
    return j;
}

Json cost_item_json(const CostItem& item) {
    return {{"cost", json_number(item.cost, 2)}, {"per_mile", json_number(item.per_mile, 3)}};
}

// The cost report's page as figures: the same computation the page prints.
Json cost_json(RecordFile& fuel_log, const ReportOptions& options, const ReportTexts& texts) {
    const CostPerMile cpm = cost_report_figures(fuel_log, options, texts.units);
    Json codes = Json::array();
    for (size_t i = 0; i < cpm.codes.size(); ++i) {
        // The position in cpm.codes chooses the letter: 0 is G and 7 is N. The string has eight
        // letters, so codes may hold at most eight items, and texts.maint must follow the same
        // order.
        Json code = {{"code", std::string(1, "GHIJKLMN"[i])}, {"text", json_text(texts.maint[i])}};
        // Merges cost and per_mile into the same object, beside code and text, instead of nesting
        // them.
        code.update(cost_item_json(cpm.codes[i]));
        codes.push_back(code);
    }
    Json j;
    j["start_odometer"] = json_number(cpm.start_odometer, 1);
    j["end_odometer"] = json_number(cpm.end_odometer, 1);
    j["miles"] = json_number(cpm.miles, 1);
    j["gallons"] = json_number(cpm.gallons, 1);
    j["average_mpg"] = json_number(cpm.average_mpg, 1);
    j["fuel"] = cost_item_json(cpm.fuel);
    j["maintenance"] = cost_item_json(cpm.maintenance);
    j["loans"] = cost_item_json(cpm.loans);
    j["insurance"] = cost_item_json(cpm.insurance);
    j["insurance_cards_found"] = cpm.insurance_cards_found;
    j["all"] = cost_item_json(cpm.all);
    j["loans_not_counted"] = json_number(cpm.loans_not_counted, 2);
    j["codes"] = codes;
    return j;
}

// "purchase odometer" as a JSON name: purchase_odometer.
std::string field_key(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c == ' ') c = '_';
    return key;
}

// A field of a card as its shape holds it: a number as a number and a date as an ISO
// date (null when blank), a text as typed ("" when blank).
Json card_field_json(const Card& card, const CardLayout& layout, size_t i) {
    const std::string& value = card.values[i];
    // The length 2 is needed because the zero byte would otherwise end the set of blanks after the
    // space. An empty value finds nothing either and so counts as blank.
    const bool blank = value.find_first_not_of(std::string_view(" \0", 2)) == std::string::npos;
    switch (layout.fields[i].shape) {
    // Only the first eight characters are the date, as MM-DD-YY takes; a shorter value is passed
    // on as it is.
    case CardShape::date: return json_log_date(value.substr(0, 8));
    case CardShape::digits:
    // Blank is tested first so that an unfilled number comes out as null and not as a figure.
    case CardShape::decimal: return blank ? Json(nullptr) : Json(card.number_at(static_cast<int>(i)));
    // Unlike code_json, this keeps the letter's case as it was typed.
    case CardShape::letter: return blank ? Json(nullptr) : json_text(value);
    case CardShape::text: break;
    }
    return json_text(value);
}

// A card's fields under their layout's names, the note lines as one array and a policy's
// coverage lines as an array of their four fields.
Json card_json(long record, const Card& card, const CardLayout& layout) {
    Json j = {{"record", record}};
    // Compares addresses, not contents, so callers must pass the very object insurance_layout()
    // returns; a copy would lose the coverage grouping.
    const bool policy = &layout == &insurance_layout();
    Json notes = Json::array();
    Json coverages = Json::array();
    // Stops at the shorter of the two lists, so a card with fewer values than its layout has
    // fields leaves those keys out.
    for (size_t i = 0; i < layout.fields.size() && i < card.values.size(); ++i) {
        const std::string_view name = layout.fields[i].name;
        const int field = static_cast<int>(i);
        // rfind from position 0 can match at the start alone, which makes it a prefix test. The
        // blank belongs to it: "note 1" matches and "notes" does not.
        if (name.rfind("note ", 0) == 0) {
            notes.push_back(card_field_json(card, layout, i));
        } else if (policy && field >= insure::coverage_1 && field < insure::note_1) {
            // Coverage fields come in fours. Offset 0 writes the whole group from i to i + 3,
            // offsets 1 to 3 are skipped, and offset 4 starts the next group.
            if ((field - insure::coverage_1) % 4 != 0) continue;
            coverages.push_back({{"coverage", card_field_json(card, layout, i)},
                                 {"limit", card_field_json(card, layout, i + 1)},
                                 {"deductible", card_field_json(card, layout, i + 2)},
                                 {"premium", card_field_json(card, layout, i + 3)}});
        } else {
            j[field_key(name)] = card_field_json(card, layout, i);
        }
    }
    if (policy) j["coverages"] = coverages;
    if (&layout != &tire_layout()) j["notes"] = notes;  // a tire record's notes are one text
    return j;
}

Json cards_json(RecordFile& book, const CardLayout& layout, const ReportOptions& options) {
    Json cards = Json::array();
    // The record number comes with the card from listed_report_cards; it is not counted here.
    for (const auto& [n, card] : listed_report_cards(book, layout, options))
        cards.push_back(card_json(n, card, layout));
    return cards;
}

// The tire report: its history, what it cost, and each set fitted with the miles it ran.
Json tires_json(RecordFile& book, const ReportOptions& options, char drive, const std::string& vehicle) {
    const TireReportFigures figures =
        tire_report_figures(book, options, tire_report_odometer(book, drive, vehicle));
    Json records = Json::array();
    for (const auto& [n, record] : figures.history) records.push_back(card_json(n, record, tire_layout()));
    Json sets = Json::array();
    // A set still on has no end yet, so ended_at and ended_by are null, while miles is given
    // either way.
    for (const TireSet& set : figures.sets)
        sets.push_back({{"record", set.position},
                        {"date", json_log_date(set.date)},
                        {"wheel", set.wheel},
                        {"brand", json_text(set.brand)},
                        {"model", json_text(set.model)},
                        {"size", json_text(set.size)},
                        {"installed_at", json_number(set.installed_at, 0)},
                        {"ended_at", set.still_on ? Json(nullptr) : json_number(set.ended_at, 0)},
                        {"ended_by", set.still_on ? Json(nullptr) : Json(set.ended_by)},
                        {"still_on", set.still_on},
                        {"miles", json_number(set.miles, 0)}});
    return {{"records", records},
            {"cost", json_number(figures.cost, 2)},
            {"sets", sets},
            {"current_odometer", json_number(figures.current_odometer, 0)}};
}

// Dividing by 100.0 keeps the cents: 12345 gives 123.45, where integer division would give 123.
Json cents_json(long long cents) { return json_number(static_cast<double>(cents) / 100.0, 2); }

// The loan report: each listed card with its payment, schedule, the payments made (from
// the maintenance log, when there is one) and the balance.
Json loan_json(RecordFile& book, const ReportOptions& options, char drive, const std::string& vehicle) {
    RecordFile maint;
    // The log is opened once and shared by all the cards. Without one, each card's figures are
    // worked out from a null log pointer.
    const bool have_maint = open_maint_log(maint, maint_log_name(drive, vehicle));
    Json cards = Json::array();
    for (const auto& [n, card] : listed_report_cards(book, loan_layout(), options)) {
        const LoanReportFigures f = loan_report_figures(card, have_maint ? &maint : nullptr, options);
        // Without a term, paid and balance are written as null; the payments array is still
        // written.
        const bool scheduled = f.terms.term > 0;
        // The card's own fields go in first, so a field whose key equals one assigned below, such
        // as payment, is replaced by the computed figure.
        Json j = card_json(n, card, loan_layout());
        j["payment"] = cents_json(f.payment);
        j["worked_out_payment"] = cents_json(f.worked_out);
        j["payment_differs"] = f.differs;
        Json schedule = Json::array();
        // A row is paid by count, not by matching dates: with three payments found, rows 1 to 3
        // are paid and row 4 is not.
        for (const ScheduleRow& row : f.schedule)
            schedule.push_back({{"number", row.number},
                                {"due", json_date(row.due)},
                                {"payment", cents_json(row.payment)},
                                {"interest", cents_json(row.interest)},
                                {"principal", cents_json(row.principal)},
                                {"balance", cents_json(row.balance)},
                                {"paid", static_cast<size_t>(row.number) <= f.payments.size()}});
        j["schedule"] = schedule;
        Json payments = Json::array();
        // Just '*' is reported as counted; any other code comes out as "not_counted".
        for (const LoanPayment& p : f.payments)
            payments.push_back({{"record", p.position},
                                {"date", json_log_date(p.date)},
                                {"amount", cents_json(p.cents)},
                                {"loan", p.code == '*' ? "counted" : "not_counted"}});
        j["payments"] = payments;
        j["paid"] = scheduled ? cents_json(f.paid) : Json(nullptr);
        j["balance"] = scheduled ? cents_json(f.balance) : Json(nullptr);
        cards.push_back(j);
    }
    // Closed after the last card, since loan_report_figures is handed the open log for each one.
    if (have_maint) close_file(maint);
    return cards;
}

}  // namespace

// Must agree with the choices in report_json, which treats a code it does not name as the trip
// report. Ask here before calling it.
bool report_has_json(const ReportCommandKind& kind) {
    const std::string request = kind.request;
    return request == "F1" || request == "F3" || request == "F2" || request == "S1" || request == "F4" ||
           request == "F5" || request == "F6" || request == "F7";
}

Json report_json(const ReportCommandKind& kind, RecordFile& log, const ReportOptions& options,
                 const ReportTexts& texts, char drive, const std::string& vehicle) {
    const std::string request = kind.request;
    Json j;
    j["from"] = json_log_date(options.from);
    j["to"] = json_log_date(options.to);
    // The keys name the suite's first units ("miles", "gallons", "average_mpg"); the figures
    // are the vehicle's own, and a vehicle kept in others says which.
    if (texts.units != Units::us) j["units"] = units_info(texts.units).setting;
    if (request == "S1") {
        // The cost figures join from and to at the top level, whereas card reports sit under a
        // cards key.
        j.update(cost_json(log, options, texts));
        return j;
    }
    if (request == "F7") {
        j["cards"] = loan_json(log, options, drive, vehicle);
        return j;
    }
    if (request == "F6") {
        j.update(tires_json(log, options, drive, vehicle));
        return j;
    }
    if (request == "F4" || request == "F5") {
        j["cards"] = cards_json(log, request == "F4" ? identification_layout() : insurance_layout(), options);
        return j;
    }
    // F2, the trip log, is the case left over here. For each request, log must be the matching
    // book, because the builders read it without checking its kind.
    Json body = request == "F1" ? fuel_json(log, options, texts.units) : request == "F3" ? maint_json(log, options) : travel_json(log, options);
    j["records"] = body["records"];
    j["totals"] = body["totals"];
    return j;
}
