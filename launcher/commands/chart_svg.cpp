#include "chart_svg.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "core/currency.h"
#include "core/numbers.h"
#include "files/card_file.h"

namespace {

constexpr int width = 960, height = 640;
// The first day a stored date can hold (years 80-99 are the 1900s, 00-79 the 2000s): a
// fill's day is counted from it, which 36,524 days later still fits in 16 bits.
constexpr Date chart_first_day{1980, 1, 1};
// Both panels share this horizontal range of 830 units. SVG's y grows downwards, so each bottom
// below is the larger number.
constexpr double left = 90, right = 920;
constexpr double mpg_top = 80, mpg_bottom = 330;
constexpr double cost_top = 410, cost_bottom = 590;

const char* const mpg_colour = "#1f7a3a";
const char* const clipped_colour = "#c0392b";
const char* const average_colour = "#b7950b";
const char* const fuel_colour = "#2e6fba";
const char* const maint_colour = "#d9822b";
const char* const axis_colour = "#333333";
const char* const grid_colour = "#dddddd";

// Makes text fit for element content and double-quoted attributes: "A&B" becomes "A&amp;B".
// Working byte by byte, it never escapes its own output again.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control bytes of a damaged field are no XML characters.
            out += static_cast<unsigned char>(c) < 32 ? ' ' : c;
        }
    }
    return out;
}

}  // namespace

char* put_coordinate(char* out, double value) {
    // A chart of the longest log writes some 140,000: a coordinate of the picture (0 to
    // some thousands) that does not lie within a millionth of a tenth's half rounds the
    // same way from its product by ten, whose error is below a billionth, and is written
    // from that integer; the rest (halves, negatives, the far away) takes the exact
    // conversion.
    if (!std::signbit(value) && value < 1e6) {
        const double tenths = value * 10, whole = std::floor(tenths), rest = tenths - whole;
        if (std::abs(rest - 0.5) > 1e-6) {
            const auto n = static_cast<std::uint32_t>(whole) + (rest > 0.5 ? 1u : 0u);
            out = std::to_chars(out, out + 16, n / 10).ptr;
            *out++ = '.';
            *out++ = static_cast<char>('0' + n % 10);
            return out;
        }
    }
    return std::to_chars(out, out + 400, value, std::chars_format::fixed, 1).ptr;
}

namespace {

std::string num(double value) {
    char buffer[400];
    return std::string(buffer, put_coordinate(buffer, value));
}

// Only the text is escaped. The anchor and the extra attributes go in as they are, so extra must
// be ready markup that starts with a space.
std::string text_at(double x, double y, const std::string& anchor, const std::string& text, int size = 12,
                    const std::string& extra = "") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\" font-size=\"" +
           std::to_string(size) + "\"" + extra + ">" + escaped(text) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& colour, const std::string& extra = "") {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
           "\" stroke=\"" + colour + "\"" + extra + "/>\n";
}

// An amount in the home's currency; the chart is UTF-8, so the euro has its sign here.
std::string money(double value) {
    std::string text = format_picture("$$#########,.##", value);
    text = text.substr(text.find_first_not_of(' '));
    if (!text.empty() && text[0] == '$') text.replace(0, 1, currency_sign_utf8(home_currency()));
    return text;
}

// An economy as the labels show it, at out (room for 40 characters): the picture
// "####.#" without its leading blanks. The end of what was written.
char* put_mpg_text(char* out, double value) {
    static const NumericPicture picture("####.#");
    char pictured[64];
    char* end = put_picture(pictured, picture, value);
    char* first = std::find_if(pictured, end, [](char c) { return c != ' '; });
    return std::copy(first, end, out);
}

std::string mpg_text(double value) {
    char buffer[64];
    return std::string(buffer, put_mpg_text(buffer, value));
}

// The smallest of 1, 2 and 5 times a power of ten at or above the value.
double nice_ceiling(double value) {
    // Written as a negation so that NaN is caught as well. Returning 1 keeps the cost scale from
    // dividing by zero when every cost is zero.
    if (!(value > 0)) return 1;
    // For 340 the power is 100; 100 and 200 are too small, so the result is 500. For 700 only the
    // step of 10 fits, giving 1000.
    double power = std::pow(10, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value) return step * power;
    return 10 * power;
}

// What the economy of each unit is called in a sentence.
std::string economy_words(Units units) {
    switch (units) {
    case Units::us: return "miles per gallon";
    case Units::uk: return "miles per imperial gallon";
    case Units::metric: return "litres per 100 km";
    case Units::metric_kml: return "kilometres per litre";
    case Units::electric_us: return "miles per kWh";
    case Units::electric_metric: return "kWh per 100 km";
    }
    return "miles per gallon";
}

// The document goes out in pieces of this size: the chart of the longest log is some
// 3.6 MB, which is never held whole.
constexpr size_t piece_size = 64 * 1024;

class SvgOut {
public:
    explicit SvgOut(const std::function<void(std::string_view)>& write) : write_(write) { text_.reserve(piece_size + 4096); }
    ~SvgOut() = default;
    SvgOut& operator<<(std::string_view text) {
        text_ += text;
        if (text_.size() >= piece_size) flush();
        return *this;
    }
    // A coordinate as num() writes it, straight into the piece.
    SvgOut& coordinate(double value) {
        char buffer[400];
        return *this << std::string_view(buffer, static_cast<size_t>(put_coordinate(buffer, value) - buffer));
    }
    void flush() {
        if (!text_.empty()) write_(text_);
        text_.clear();
    }

private:
    const std::function<void(std::string_view)>& write_;
    std::string text_;
};

void mpg_panel(SvgOut& out, const ChartFills& fills, Units units) {
    const std::string unit = units_info(units).economy;
    std::string heading = economy_words(units) + " of every full fill";
    heading[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(heading[0])));
    if (units_info(units).per_100) heading += " (lower is better)";
    out << "<g id=\"mpg\">\n";
    out << text_at(left - 50, mpg_top - 20, "start", heading, 14, " font-weight=\"bold\"");
    if (fills.days.empty()) {
        out << text_at((left + right) / 2, (mpg_top + mpg_bottom) / 2, "middle", "No full fill yet", 14);
        out << "</g>\n";
        return;
    }
    // Days after the first point, as the time axis counts them.
    struct {
        const std::vector<std::uint16_t>& of;
        long operator[](size_t i) const { return static_cast<long>(of[i]) - static_cast<long>(of[0]); }
        size_t size() const { return of.size(); }
        long back() const { return (*this)[of.size() - 1]; }
    } days{fills.days};
    auto date_of = [&](size_t i) { return home_date(date_text(add_days(chart_first_day, fills.days[i]))); };
    const MpgScale chart = mpg_scale(fills.mpgs);
    const double average = fills.miles / fills.gallons;
    const double span_days = std::max<long>(days.back(), 1);
    auto x_of = [&](size_t i) { return days.size() == 1 ? (left + right) / 2 : left + (right - left) * days[i] / span_days; };
    auto y_of = [&](double v) {
        v = std::clamp(v, static_cast<double>(chart.bottom), static_cast<double>(chart.top));
        return mpg_bottom - (mpg_bottom - mpg_top) * (v - chart.bottom) / (chart.top - chart.bottom);
    };

    // The value axis: the scale's three values with their grid lines.
    for (int value : {chart.bottom, chart.middle, chart.top}) {
        double y = y_of(value);
        out << line(left, y, right, y, grid_colour);
        out << line(left - 5, y, left, y, axis_colour);
        out << text_at(left - 8, y + 4, "end", std::to_string(value));
    }
    out << text_at(left - 50, (mpg_top + mpg_bottom) / 2, "middle", unit, 12,
                   " transform=\"rotate(-90 " + num(left - 50) + " " + num((mpg_top + mpg_bottom) / 2) + ")\"");
    // The time axis: the first and last dates and up to four between.
    out << line(left, mpg_top, left, mpg_bottom, axis_colour);
    out << line(left, mpg_bottom, right, mpg_bottom, axis_colour);
    std::vector<size_t> ticks = {0};
    if (days.size() > 1) {
        for (int t = 1; t <= 4; ++t) {
            double wanted = span_days * t / 5;
            size_t nearest = 0;
            for (size_t i = 0; i < days.size(); ++i)
                if (std::abs(days[i] - wanted) < std::abs(days[nearest] - wanted)) nearest = i;
            if (nearest != ticks.back() && nearest != days.size() - 1) ticks.push_back(nearest);
        }
        ticks.push_back(days.size() - 1);
    }
    for (size_t i : ticks) {
        double x = x_of(i);
        out << line(x, mpg_bottom, x, mpg_bottom + 5, axis_colour);
        out << text_at(x, mpg_bottom + 18, "middle", date_of(i));
    }

    // The average as a line across the panel.
    double average_y = y_of(average);
    out << line(left, average_y, right, average_y, average_colour, " stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    out << text_at(right, average_y - 5, "end", "average " + mpg_text(average) + " " + unit, 12,
                   std::string(" fill=\"") + average_colour + "\"");

    out << "<polyline fill=\"none\" stroke=\"" << mpg_colour << "\" stroke-width=\"1.5\" points=\"";
    for (size_t i = 0; i < days.size(); ++i) {
        out.coordinate(x_of(i)) << ",";
        out.coordinate(y_of(fills.mpgs[i])) << " ";
    }
    out << "\"/>\n";
    // Each mark is written into one line of its own, no text made for it on the way: its
    // date is shown once for each day (a log has some three fills a day), and the parts
    // after its economy are the same for every mark inside the scale and every one above.
    const std::string ends[2] = {escaped(" " + unit) + "</title></circle>\n",
                                 escaped(" " + unit + " (above the scale)") + "</title></circle>\n"};
    const std::string opens[2] = {"\" r=\"3\" fill=\"" + std::string(mpg_colour) + "\"><title>",
                                 "\" r=\"4.5\" fill=\"" + std::string(clipped_colour) + "\"><title>"};
    long shown_day = -1;
    std::string shown;
    std::string mark(1024 + ends[1].size(), ' ');
    for (size_t i = 0; i < days.size(); ++i) {
        const double mpg = fills.mpgs[i];
        const bool clipped = mpg > chart.top;
        if (fills.days[i] != shown_day) {
            shown_day = fills.days[i];
            shown = escaped(date_of(i));
        }
        char* at = mark.data();
        constexpr std::string_view circle = "<circle class=\"fill\" cx=\"", cy = "\" cy=\"";
        at = std::copy(circle.begin(), circle.end(), at);
        at = put_coordinate(at, x_of(i));
        at = std::copy(cy.begin(), cy.end(), at);
        at = put_coordinate(at, y_of(mpg));
        at = std::copy(opens[clipped].begin(), opens[clipped].end(), at);
        at = std::copy(shown.begin(), shown.end(), at);
        *at++ = ':';
        *at++ = ' ';
        at = put_mpg_text(at, mpg);
        at = std::copy(ends[clipped].begin(), ends[clipped].end(), at);
        out << std::string_view(mark.data(), static_cast<size_t>(at - mark.data()));
    }
    out << "</g>\n";
}

std::string month_name(const MonthCost& m) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d", m.year, m.month);
    return buffer;
}

void cost_panel(SvgOut& out, const std::vector<MonthCost>& months) {
    out << "<g id=\"costs\">\n";
    out << text_at(left - 50, cost_top - 20, "start", "Fuel and maintenance cost by month", 14, " font-weight=\"bold\"");
    out << "<rect x=\"" + num(right - 210) + "\" y=\"" + num(cost_top - 31) + "\" width=\"12\" height=\"12\" fill=\"" +
           fuel_colour + "\"/>\n" + text_at(right - 193, cost_top - 20, "start", "fuel");
    out << "<rect x=\"" + num(right - 140) + "\" y=\"" + num(cost_top - 31) + "\" width=\"12\" height=\"12\" fill=\"" +
           maint_colour + "\"/>\n" + text_at(right - 123, cost_top - 20, "start", "maintenance");
    if (months.empty()) {
        out << text_at((left + right) / 2, (cost_top + cost_bottom) / 2, "middle", "No dated costs yet", 14);
        out << "</g>\n";
        return;
    }
    double highest = 0;
    for (const MonthCost& m : months) highest = std::max({highest, m.fuel, m.maintenance});
    const double scale_top = nice_ceiling(highest);
    auto y_of = [&](double v) { return cost_bottom - (cost_bottom - cost_top) * std::max(v, 0.0) / scale_top; };
    for (double value : {0.0, scale_top / 2, scale_top}) {
        double y = y_of(value);
        out << line(left, y, right, y, grid_colour);
        out << line(left - 5, y, left, y, axis_colour);
        out << text_at(left - 8, y + 4, "end", money(value));
    }
    out << line(left, cost_top, left, cost_bottom, axis_colour);
    out << line(left, cost_bottom, right, cost_bottom, axis_colour);

    const double slot = (right - left) / static_cast<double>(months.size());
    const double bar = slot * 0.38;
    const size_t label_every = (months.size() + 11) / 12;  // at most twelve month labels
    for (size_t i = 0; i < months.size(); ++i) {
        const MonthCost& m = months[i];
        const double x = left + slot * static_cast<double>(i);
        auto bar_of = [&](double at, double value, const char* colour, const std::string& what) {
            double y = y_of(value);
            return "<rect class=\"" + what + "\" x=\"" + num(at) + "\" y=\"" + num(y) + "\" width=\"" + num(bar) +
                   "\" height=\"" + num(cost_bottom - y) + "\" fill=\"" + colour + "\"><title>" +
                   escaped(month_name(m) + " " + what + ": " + money(value)) + "</title></rect>\n";
        };
        out << bar_of(x + slot * 0.1, m.fuel, fuel_colour, "fuel");
        out << bar_of(x + slot * 0.1 + bar, m.maintenance, maint_colour, "maintenance");
        if (i % label_every == 0) out << text_at(x + slot / 2, cost_bottom + 18, "middle", month_name(m));
    }
    out << "</g>\n";
}

}  // namespace

ChartFills chart_fills(const std::function<void(const std::function<void(const MpgPoint&)>&)>& each_point,
                       size_t most) {
    ChartFills fills;
    // Room for the most there can be, taken once: grown by doubling, the two lists would
    // leave their old copies behind in the heap.
    fills.days.reserve(most);
    fills.mpgs.reserve(most);
    each_point([&](const MpgPoint& p) {
        std::optional<Date> date = parse_date_text(p.date);
        if (!date) return;
        fills.days.push_back(static_cast<std::uint16_t>(days_between(chart_first_day, *date)));
        fills.mpgs.push_back(p.mpg);
        fills.miles += p.miles;
        fills.gallons += p.gallons;
    });
    return fills;
}

void write_mpg_chart_svg(const std::string& vehicle, const ChartFills& fills, const std::vector<MonthCost>& months,
                         Units units, const std::function<void(std::string_view)>& write) {
    SvgOut out(write);
    const std::string title = vehicle + ": " + economy_words(units) + " and monthly costs";
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
               std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
               "\" font-family=\"sans-serif\">\n";
    out << "<title>" + escaped(title) + "</title>\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out << text_at(width / 2.0, 34, "middle", title, 20, " font-weight=\"bold\"");
    mpg_panel(out, fills, units);
    cost_panel(out, months);
    out << "</svg>\n";
    out.flush();
}

std::string mpg_chart_svg(const std::string& vehicle, const std::vector<MpgPoint>& points,
                          const std::vector<MonthCost>& months, Units units) {
    const ChartFills fills = chart_fills([&](const std::function<void(const MpgPoint&)>& take) {
        for (const MpgPoint& p : points) take(p);
    }, points.size());
    std::string svg;
    write_mpg_chart_svg(vehicle, fills, months, units, [&](std::string_view piece) { svg += piece; });
    return svg;
}
