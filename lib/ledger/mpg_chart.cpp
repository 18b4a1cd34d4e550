/*
 * Turns the fuel log into bar heights on a whole-number scale, and both logs into costs by
 * calendar month. For the bars, for_each_full_fill walks the log and hands out points,
 * full_fill_points collects them, and mpg_chart cuts them to the number shown and measures each
 * against the scale from mpg_scale. monthly_costs is a separate path. Both scans decode fields
 * straight from the log's buffer, so a field must be used or copied before the next read_record.
 */
#include "ledger/mpg_chart.h"

#include "ledger/economy.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/dates.h"
#include "core/numbers.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"

namespace {

// Needs top above bottom, which mpg_scale ensures. On a scale of 24 to 28 with 20 steps, 26 gives
// a share of 0.5 and height 10.
int height_of(double value, int bottom, int top, int steps) {
    double share = (value - bottom) / static_cast<double>(top - bottom);
    return static_cast<int>(std::lround(share * steps));
}

// The median without a sorted copy of the values: a chart of the longest log has some
// 32,766 of them, and `tml chart` holds no more than their values and days.
template <typename Index>
double median_by(const std::vector<double>& values) {
    // Indexes are reordered instead of values, so the caller's order stays; there must be at least
    // one value.
    std::vector<Index> order(values.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Index>(i);
    auto less = [&](Index a, Index b) { return values[a] < values[b]; };
    const size_t n = values.size(), half = n / 2;
    std::nth_element(order.begin(), order.begin() + static_cast<long>(half), order.end(), less);
    const double upper = values[order[half]];
    if (n % 2 == 1) return upper;
    // With an even count the lower middle value is the largest of the unsorted front half: 30, 10,
    // 40, 20 give upper 30, lower 20 and the median 25.
    double lower = values[order[0]];
    for (size_t i = 1; i < half; ++i) lower = std::max(lower, values[order[i]]);
    return (lower + upper) / 2;
}

// Up to 65,535 values the highest index is 65,534, so two bytes an index are enough.
double median_of(const std::vector<double>& values) {
    return values.size() <= 65535 ? median_by<std::uint16_t>(values) : median_by<std::uint32_t>(values);
}

}  // namespace

// The whole-log scans read 512 records at a time and take the figures from the bytes.
constexpr int scan_block_records = 512;

void for_each_full_fill(RecordFile& fuel_log, Units units, const std::function<void(const MpgPoint&)>& take,
                        int block_records) {
    ScanReads reads(fuel_log, block_records);
    const long count = fuel_record_count(fuel_log);
    if (count < 1) return;
    double base_odometer = read_fuel_figures(fuel_log, 1).odometer;
    double gallons = 0;
    // One point serves every call and the next full fill overwrites it, so take must copy what it
    // keeps, as push_back does.
    MpgPoint point;
    // Of each record only the figures a point is made of are read: the odometer of a full
    // fill only, and no cost.
    auto field = [&fuel_log](FieldSlice slice) {
        return std::string_view(fuel_log.buffer).substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
    };
    for (long k = 2; k <= count; ++k) {
        read_record(fuel_log, k);
        // Added before the fill is looked at, so a partial fill's gallons wait here for the next
        // point.
        gallons += text_to_number(field(fuel_field::gallons));
        FuelFigures record;
        record.fill = fuel_log.buffer[static_cast<size_t>(fuel_field::fill.offset)];
        if (!record.full_fill()) continue;
        const double odometer = text_to_number(field(fuel_field::odometer));
        double miles = odometer - base_odometer;
        // Otherwise base and gallons both stay: from a base of 1000, a full fill at 900 with 10
        // gallons gives no point, and the next at 1300 with 10 more gives 300 miles on 20 gallons.
        if (miles > 0 && gallons > 0) {
            const std::string_view date = field(fuel_field::date);
            point.record = k;
            point.date.assign(date);
            point.key = date_key(date);
            point.miles = miles;
            point.gallons = gallons;
            point.mpg = economy(miles, gallons, units).value_or(0);
            take(point);
            base_odometer = odometer;
            gallons = 0;
        }
    }
}

// With last = 78 the vector grows to 158 points, is cut back to 78 and fills again, so older
// points are not shifted out at every new one; the final erase trims the rest.
std::vector<MpgPoint> full_fill_points(RecordFile& fuel_log, Units units, size_t last) {
    std::vector<MpgPoint> points;
    for_each_full_fill(fuel_log, units, [&](const MpgPoint& point) {
        points.push_back(point);
        // The older half goes once twice as many as are wanted are held.
        if (last < points.size() / 2) points.erase(points.begin(), points.end() - static_cast<long>(last));
    });
    if (last < points.size()) points.erase(points.begin(), points.end() - static_cast<long>(last));
    return points;
}

// 24.3, 26.8 and 55 have the median 26.8 and the limit 53.6, so 55 does not raise the top: 24 to
// 27, widened to 28 for an even span, middle 26.
MpgScale mpg_scale(const std::vector<double>& values) {
    const double limit = 2 * median_of(values);
    double low = values.front(), high = 0;
    for (double v : values) {
        low = std::min(low, v);
        if (v <= limit) high = std::max(high, v);
    }
    int bottom = static_cast<int>(std::floor(low));
    int top = static_cast<int>(std::ceil(high));
    if (top - bottom < 2) {
        --bottom;
        ++top;
    }
    if ((top - bottom) % 2 != 0) ++top;
    // Shifting both ends keeps the span even: values all 0.5 go from 0..1 to -1..2, then -1..3,
    // and end as 0..4.
    if (bottom < 0) {
        top -= bottom;
        bottom = 0;
    }
    return {bottom, (bottom + top) / 2, top};
}

MpgChart mpg_chart(const std::vector<MpgPoint>& all_points, int max_points, int steps) {
    MpgChart chart;
    chart.steps = steps;
    // A negative max_points has to become 0 first, as the cast would turn it into a huge count.
    size_t shown = std::min(all_points.size(), static_cast<size_t>(std::max(max_points, 0)));
    chart.points.assign(all_points.end() - static_cast<long>(shown), all_points.end());
    if (chart.points.empty()) return chart;

    std::vector<double> values;
    double miles = 0, gallons = 0;
    for (const MpgPoint& p : chart.points) {
        values.push_back(p.mpg);
        miles += p.miles;
        gallons += p.gallons;
    }
    chart.average = miles / gallons;

    const MpgScale scale = mpg_scale(values);
    const int bottom = scale.bottom, top = scale.top;
    chart.bottom = bottom;
    chart.top = top;
    chart.middle = scale.middle;

    for (double v : values) {
        bool above = v > top;
        chart.clipped.push_back(above);
        // The lower bound of 1 keeps a bar for the lowest value, which can round to 0.
        chart.heights.push_back(above ? steps : std::clamp(height_of(v, bottom, top, steps), 1, steps));
    }
    chart.average_height = std::clamp(height_of(chart.average, bottom, top, steps), 0, steps);
    return chart;
}

std::vector<MonthCost> monthly_costs(RecordFile* fuel_log, RecordFile* maint_log) {
    // Keyed by year * 12 + month - 1, so that the months follow one another.
    std::map<long, MonthCost> months;
    // A log runs in date order nearly everywhere: the month of the record before is the
    // month of most records.
    std::int64_t last_month_key = -1;
    // Stays valid while months are added, since a std::map does not move its elements.
    MonthCost* last_month = nullptr;
    auto month_of = [&](std::int64_t key) -> MonthCost* {
        if (key == 0) return nullptr;
        if (key / 100 == last_month_key) return last_month;
        int year = static_cast<int>(key / 10000), month = static_cast<int>(key / 100 % 100);
        // Month 13 would otherwise land on the index of the next January.
        if (month < 1 || month > 12) return nullptr;
        // March 2024 becomes 2024 * 12 + 2 = 24290. The entry starts at zero costs and exists even
        // if its records cost nothing.
        MonthCost& m = months[year * 12L + month - 1];
        m.year = year;
        m.month = month;
        last_month_key = key / 100;
        last_month = &m;
        return &m;
    };
    if (fuel_log != nullptr) {
        ScanReads reads(*fuel_log, scan_block_records);
        const long count = fuel_record_count(*fuel_log);
        // Only the date and the cost of each record are read.
        auto field = [fuel_log](FieldSlice slice) {
            return std::string_view(fuel_log->buffer)
                .substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
        };
        for (long k = 2; k <= count; ++k) {
            read_record(*fuel_log, k);
            if (MonthCost* m = month_of(date_key(field(fuel_field::date))))
                m->fuel += text_to_number(field(fuel_field::cost));
        }
    }
    if (maint_log != nullptr) {
        ScanReads reads(*maint_log, scan_block_records);
        const long count = maint_record_count(*maint_log);
        auto field = [maint_log](FieldSlice slice) {
            return std::string_view(maint_log->buffer)
                .substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
        };
        for (long n = 1; n <= count; ++n) {
            read_record(*maint_log, n);
            const char status = maint_log->buffer[static_cast<size_t>(maint_field::status.offset)];
            if (status == 'D' || status == '1') continue;  // deleted, or the placeholder
            const char loan = field(maint_field::codes)[2];
            // Passed over before month_of, so such a record does not open a month or lengthen the
            // range either.
            if (loan == '*' || loan == '#') continue;
            if (MonthCost* m = month_of(date_key(field(maint_field::date))))
                m->maintenance += text_to_number(field(maint_field::cost)) + text_to_number(field(maint_field::tax));
        }
    }
    std::vector<MonthCost> out;
    if (months.empty()) return out;
    long first = months.begin()->first, last = months.rbegin()->first;
    for (long index = first; index <= last; ++index) {
        auto at = months.find(index);
        if (at != months.end()) {
            out.push_back(at->second);
        } else {
            // The index is turned back into a date: 24290 / 12 = 2024 and 24290 % 12 + 1 = 3.
            MonthCost empty;
            empty.year = static_cast<int>(index / 12);
            empty.month = static_cast<int>(index % 12) + 1;
            out.push_back(empty);
        }
    }
    return out;
}
