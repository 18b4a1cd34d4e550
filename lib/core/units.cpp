/*
 * Looks up a vehicle's units in one constant table with a row per unit. units_info finds the row
 * by enum value, and the captions and factors branch on its km and electric flags, so wording and
 * conversion follow the same row; parse_units searches the table by setting word instead. Nothing
 * here holds changing state, and the references and pointers handed out stay valid for the whole
 * run.
 */
#include "core/units.h"

#include <cctype>

namespace {

// Filled by position: the three flags that end a row are km, per_100 and electric. The first row
// is also what units_info falls back on.
constexpr UnitsInfo table[] = {
    {Units::us, "us", "US", "MILES", "GALLONS", "MPG", "MILES PER GALLON", "# GAL", "  MPG   ", 41, 44, "  MPG  ", "Miles", "Gallons", false, false, false},
    {Units::uk, "uk", "UK", "MILES", "LITRES", "MPG", "MILES PER GALLON (UK)", "LITRE", "  MPG   ", 41, 44, "  MPG  ", "Miles", "Litres", false, false, false},
    {Units::metric, "metric", "METRIC", "KM", "LITRES", "L/100KM", "LITRES PER 100 KM", "LITRE", "L/100KM ", 39, 45, "L/100KM", "Km", "Litres", true, true,
     false},
    {Units::metric_kml, "metric-kml", "METRIC KM/L", "KM", "LITRES", "KM/L", "KM PER LITRE", "LITRE", " KM/L   ", 40, 44, "  KM/L ", "Km", "Litres", true,
     false, false},
    {Units::electric_us, "electric", "ELECTRIC", "MILES", "KWH", "MI/KWH", "MILES PER KWH", " KWH ", "MI/KWH  ", 39, 44, "MI/KWH ", "Miles", "kWh", false,
     false, true},
    {Units::electric_metric, "electric-metric", "ELECTRIC METRIC", "KM", "KWH", "KWH/100KM", "KWH PER 100 KM",
     " KWH ", "KWH/100 ", 39, 45, "KWH/100", "Km", "kWh", true, true, true},
};

// Litres in one unit of the vehicle's volume; 0 for kWh.
double litres_in(Units u) {
    // Only US gallons need a factor: the uk row counts litres although its economy is in MPG, so
    // it ends at 1 like the metric rows.
    if (u == Units::us) return litres_per_us_gallon;
    if (units_info(u).electric) return 0;
    return 1;
}

}  // namespace

const UnitsInfo& units_info(Units units) {
    for (const UnitsInfo& info : table)
        if (info.units == units) return info;
    return table[0];
}

std::optional<Units> parse_units(std::string_view word) {
    std::string folded;
    for (char c : word) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const UnitsInfo& info : table)
        if (folded == info.setting) return info.units;
    return std::nullopt;
}

std::string distance_caption(std::string_view miles_caption, Units units) {
    std::string caption(miles_caption);
    if (!units_info(units).km) return caption;
    // The replacement is as long as the match, so the search can go on 5 characters further; only
    // capitals match.
    for (size_t at = caption.find("MILES"); at != std::string::npos; at = caption.find("MILES", at + 5))
        caption.replace(at, 5, "   KM");
    return caption;
}

const char* odometer_caption(Units units) { return units_info(units).km ? "ODOM. KM" : "ODOMETER"; }

const char* distance_abbreviation(Units units) { return units_info(units).km ? "KM" : "MI"; }

std::string distance_count(const std::string& figure, double value, Units units) {
    if (units_info(units).km) return figure + " KM";
    return figure + (value == 1 ? " MILE" : " MILES");
}

const char* distance_key(Units units) { return units_info(units).km ? "km" : "miles"; }

double distance_factor(Units from, Units to) {
    bool from_km = units_info(from).km, to_km = units_info(to).km;
    if (from_km == to_km) return 1;
    return to_km ? km_per_mile : 1 / km_per_mile;
}

std::optional<double> volume_factor(Units from, Units to) {
    bool from_kwh = units_info(from).electric, to_kwh = units_info(to).electric;
    if (from_kwh != to_kwh) return std::nullopt;
    if (from_kwh) return 1.0;
    // Both sides are fuel here, so the divisor is never the 0 of kWh; us to metric gives
    // 3.785411784 / 1.
    return litres_in(from) / litres_in(to);
}
