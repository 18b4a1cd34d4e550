// The checks of an import against the vehicle's logs, and its writing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <tuple>
#include <unordered_set>

#include "core/dates.h"
#include "core/numbers.h"
#include "exchange/import.h"
#include "exchange/log_csv.h"
#include "exchange/record_checks.h"
#include "exchange/text_code.h"
#include "files/journal.h"
#include "ledger/fuel_mpg.h"

namespace {

long long tenths(double value) { return std::llround(value * 10); }

std::string shown(const std::string& field) { return plain_text(field); }

// A record's date and reading as a key: what makes two fill-ups the same one.
struct FillKey {
    std::uint64_t date = 0;  // the date's eight bytes
    long long tenths = 0;
    bool operator==(const FillKey&) const = default;
};

struct FillKeyHash {
    size_t operator()(const FillKey& key) const {
        return std::hash<std::uint64_t>()(key.date * 1000003u ^ static_cast<std::uint64_t>(key.tenths));
    }
};

FillKey fill_key(std::string_view date, double odometer) {
    FillKey key;
    std::memcpy(&key.date, date.data(), std::min(date.size(), sizeof key.date));
    key.tenths = tenths(odometer);
    return key;
}

void plan_fills(ImportedFile& file, RecordFile* log, ImportPlan& plan) {
    if (file.fills.empty()) return;
    if (!log) {
        plan.problems.push_back({file.fills.front().line, "the vehicle has no fuel log to import fill-ups into"});
        return;
    }
    const long n = fuel_record_count(*log);
    std::unordered_set<FillKey, FillKeyHash> known;
    known.reserve(static_cast<size_t>(n) + file.fills.size());
    for (long k = 2; k <= n; ++k) {
        FuelFigures r = read_fuel_figures(*log, k);
        known.insert(fill_key(r.date, r.odometer));
    }
    FuelRecord last = read_fuel_record(*log, n);
    double last_odometer = last.odometer_value();
    std::int64_t last_key = n > 1 ? date_key(last.date) : 0;
    std::string last_where = "the log's last reading";
    std::string latest_date = n > 1 ? shown(last.date) : "";
    MpgStretch stretch = stretch_before(*log, n + 1);

    // The rows move into the plan: a log's worth of them is held once.
    // The rows move into the plan: a log's worth of them is held once, and taken in date
    // order through their positions, sorted by keys worked out once.
    const std::vector<ImportedFill> rows = std::move(file.fills);
    std::vector<size_t> sequence(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) sequence[i] = i;
    if (!file.keeps_order) {
        std::vector<std::tuple<std::int64_t, double, size_t>> order;
        order.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) order.emplace_back(date_key(rows[i].date()), rows[i].odometer_value(), i);
        std::sort(order.begin(), order.end());
        for (size_t i = 0; i < order.size(); ++i) sequence[i] = std::get<2>(order[i]);
    }
    plan.fills.reserve(rows.size());
    long next = n + 1;
    for (size_t at : sequence) {
        const ImportedFill& row = rows[at];
        const FuelRecord r = row.record();
        if (row.beginning) {
            FuelRecord own = read_fuel_record(*log, 1);
            if (n == 1 && plan.fills.empty() && !plan.new_beginning) {
                std::vector<std::string> faults = fuel_record_faults(r, 1);
                for (const std::string& fault : faults) plan.problems.push_back({row.line, fault});
                if (!faults.empty()) continue;
                plan.new_beginning = true;
                plan.beginning = r;
                plan.beginning_line = row.line;
                last_odometer = r.odometer_value();
                stretch = MpgStretch{r.odometer_value(), {}};
            } else if (tenths(own.odometer_value()) == tenths(r.odometer_value())) {
                plan.skipped.push_back(row.line);
            } else {
                plan.skipped.push_back(row.line);
                plan.warnings.push_back({row.line, "the log keeps its own beginning odometer " +
                                                       plain_number(own.odometer_value(), 1) + ", not " +
                                                       plain_number(r.odometer_value(), 1)});
            }
            continue;
        }
        FillKey key = fill_key(r.date, r.odometer_value());
        if (known.count(key)) {
            plan.skipped.push_back(row.line);
            continue;
        }
        bool ok = true;
        auto refuse = [&](const std::string& why) {
            plan.problems.push_back({row.line, why});
            ok = false;
        };
        // A record added to the log passes the checks every record of a log passes (those
        // of tml check); a row of another tracker is built in that shape, a tml-format row
        // brings its fields as they stand.
        for (const std::string& fault : fuel_record_faults(r, 2)) refuse(fault);
        double odometer = r.odometer_value();
        if (!(odometer > last_odometer))
            refuse("odometer " + plain_number(odometer, 1) + " is not above " + last_where + " " +
                   plain_number(last_odometer, 1));
        if (odometer > 999999.9) refuse("odometer " + plain_number(odometer, 1) + " is beyond 999999.9");
        std::int64_t key_of_date = date_key(r.date);
        // The fuel log keeps its fill-ups in odometer order, whatever their dates: a date
        // before the reading below it is kept, as typed into the log it would be, and said.
        bool early = key_of_date != 0 && key_of_date < last_key;
        if (key_of_date == 0) refuse("no date");
        if (!(r.gallons_value() > 0)) refuse("no gallons");
        if (!(r.cost_value() > 0)) refuse("no cost");
        if (next > max_log_records) refuse("the fuel log would pass its 32,767 records");
        if (!ok) continue;
        PlannedFill planned{row, next++};
        FuelRecord stored = r;
        stored.mpg = mpg_field(stretch, r, file.units);
        stored.number = static_cast<int>(planned.record);
        planned.row.set_record(stored);
        stretch.pass(r);
        if (row.missed_before)
            plan.warnings.push_back({row.line, "follows a missed fill-up: imported, but the fuel log cannot hold "
                                               "that mark, so the MPG of this stretch counts fuel it never saw"});
        if (early)
            plan.warnings.push_back({row.line, "dated " + shown(r.date) + ", before " + latest_date +
                                                   " of a lower reading: kept in odometer order, as the fuel log "
                                                   "keeps it"});
        known.insert(key);
        last_odometer = odometer;
        if (key_of_date > last_key) {
            last_key = key_of_date;
            latest_date = shown(r.date);
        }
        last_where = "line " + std::to_string(row.line) + "'s reading";
        plan.fills.push_back(std::move(planned));
    }
}

void plan_entries(ImportedFile& file, RecordFile* log, ImportPlan& plan) {
    if (file.entries.empty()) return;
    if (!log) {
        plan.problems.push_back({file.entries.front().line, "the vehicle has no maintenance log to import into"});
        return;
    }
    const long n = maint_record_count(*log);
    bool placeholder_only = n == 1 && read_maint_record(*log, 1).placeholder();
    // Two services on one day at one reading are common (oil and filter), so the
    // description belongs to what makes a record the same.
    using Key = std::tuple<std::string, long long, std::string>;
    auto key_of = [](const MaintRecord& r) { return Key{r.date, std::llround(r.odometer_value()), shown(r.description)}; };
    std::set<Key> known;
    if (!placeholder_only)
        for (long k = 1; k <= n; ++k) known.insert(key_of(read_maint_record(*log, k)));
    std::vector<ImportedEntry> rows = std::move(file.entries);
    if (!file.keeps_order)
        std::stable_sort(rows.begin(), rows.end(), [](const ImportedEntry& a, const ImportedEntry& b) {
            return date_key(a.record().date) < date_key(b.record().date);
        });
    plan.entries.reserve(rows.size());
    long next = placeholder_only ? 1 : n + 1;
    for (const ImportedEntry& row : rows) {
        if (row.placeholder) {
            plan.skipped.push_back(row.line);
            continue;
        }
        const MaintRecord record = row.record();
        Key key = key_of(record);
        if (known.count(key)) {
            plan.skipped.push_back(row.line);
            continue;
        }
        std::vector<std::string> faults = maint_record_faults(record);
        for (const std::string& fault : faults) plan.problems.push_back({row.line, fault});
        if (!faults.empty()) continue;
        if (next > max_log_records) {
            plan.problems.push_back({row.line, "the maintenance log would pass its 32,767 records"});
            continue;
        }
        PlannedEntry planned{row, next++};
        MaintRecord stored = record;
        stored.number = static_cast<int>(planned.record);
        planned.row.set_record(stored);
        known.insert(key);
        plan.entries.push_back(std::move(planned));
    }
}

// The records an import writes, gathered into runs of consecutive records and written a
// block at a time. A record beyond the log's end starts as zero bytes, as reading it would
// give; one inside the log keeps the bytes of its fields' gaps.
class RecordRun {
public:
    explicit RecordRun(RecordFile& log) : log_(log), end_(file_length(log) / log.record_length) {}
    // Starts record n in the log's buffer, for its fields to be set.
    void begin(long n) {
        if (n > end_)
            log_.buffer.assign(static_cast<size_t>(log_.record_length), '\0');
        else
            read_record(log_, n);
    }
    // Adds the buffer as record n.
    void add(long n) {
        if (!bytes_.empty() && n != first_ + count()) flush();
        if (bytes_.empty()) first_ = n;
        bytes_ += log_.buffer;
        if (bytes_.size() >= block_bytes) flush();
    }
    void flush() {
        write_records(log_, first_, bytes_);
        bytes_.clear();
    }

private:
    static constexpr size_t block_bytes = 64 * 1024;
    long count() const { return static_cast<long>(bytes_.size() / static_cast<size_t>(log_.record_length)); }
    RecordFile& log_;
    long end_;
    long first_ = 0;
    std::string bytes_;
};

void put_fuel(RecordRun& run, RecordFile& log, long k, const FuelRecord& r) {
    run.begin(k);
    set_fuel_fields(log, log_number_field(k, fuel_field::record_number.width), r, r.status);
    run.add(k);
}

void put_maint(RecordRun& run, RecordFile& log, long n, const MaintRecord& r) {
    run.begin(n);
    set_maint_fields(log, log_number_field(n, maint_field::record_number.width), r, r.status, r.hidden);
    run.add(n);
}

}  // namespace

ImportPlan plan_import(ImportedFile file, RecordFile* fuel_log, RecordFile* maint_log) {
    ImportPlan plan;
    plan.problems = file.problems;
    plan.warnings = std::move(file.warnings);
    plan_fills(file, fuel_log, plan);
    plan_entries(file, maint_log, plan);
    auto by_line = [](const LineNote& a, const LineNote& b) { return a.line < b.line; };
    std::stable_sort(plan.warnings.begin(), plan.warnings.end(), by_line);
    std::sort(plan.skipped.begin(), plan.skipped.end());
    return plan;
}

void write_import(const ImportPlan& plan, RecordFile* fuel_log, RecordFile* maint_log) {
    RecordFile* any = fuel_log ? fuel_log : maint_log;
    if (!any || plan.empty()) return;
    // All or nothing: the old bytes of every record the import writes (and the logs' old
    // lengths) are in the journal before the first of them is written.
    Journal change(data_directory_of(*any));
    auto keep_run = [&change](RecordFile& log, long first, long last) {
        if (last >= first)
            change.keep(log.path, static_cast<off_t>(first - 1) * log_record_length,
                        static_cast<size_t>(last - first + 1) * log_record_length);
    };
    if (fuel_log) {
        if (plan.new_beginning) change.keep_record(*fuel_log, 1);
        if (!plan.fills.empty()) keep_run(*fuel_log, plan.fills.front().record, plan.fills.back().record);
    }
    if (maint_log && !plan.entries.empty())
        keep_run(*maint_log, plan.entries.front().record, plan.entries.back().record);
    if (fuel_log) {
        RecordRun run(*fuel_log);
        if (plan.new_beginning) put_fuel(run, *fuel_log, 1, plan.beginning);
        for (const PlannedFill& fill : plan.fills) put_fuel(run, *fuel_log, fill.record, fill.row.record());
        run.flush();
    }
    if (maint_log) {
        RecordRun run(*maint_log);
        for (const PlannedEntry& entry : plan.entries) put_maint(run, *maint_log, entry.record, entry.row.record());
        run.flush();
    }
    change.commit();
}
