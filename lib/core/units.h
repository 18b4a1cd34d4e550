// A vehicle's units: what its odometer, its fuel and its economy are counted in. The record
// layouts are the same in every unit; only the numbers in them and the captions that name
// them differ. US (miles, US gallons, MPG) is what a vehicle is unless it was given others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class Units { us, uk, metric, metric_kml, electric_us, electric_metric };

// Exact by definition.
constexpr double km_per_mile = 1.609344;
constexpr double litres_per_us_gallon = 3.785411784;
constexpr double litres_per_imperial_gallon = 4.54609;

struct UnitsInfo {
    Units units;
    const char* setting;      // the word in the settings file and after --units: "metric"
    const char* title;        // what the vehicle manager shows: "METRIC"
    const char* distance;     // "MILES", "KM"
    const char* volume;       // "GALLONS", "LITRES", "KWH"
    const char* economy;      // "MPG", "L/100KM", "KM/L", "MI/KWH", "KWH/100KM"
    const char* economy_long; // "MILES PER GALLON", "LITRES PER 100 KM"
    // The fuel log page's column headings: the volume over its five cells ("# GAL"), the
    // economy over the eight from its column's left ("  MPG   ") and the double rule under
    // the economy's heading (its first and last column).
    const char* volume_column;
    const char* economy_column;
    int economy_rule_first, economy_rule_last;
    // The fuel report's: the economy over the seven columns around its five-wide column
    // ("  MPG  "), and the words of the totals ("Miles", "Gallons").
    const char* report_economy_column;
    const char* distance_word;
    const char* volume_word;
    bool km;                  // distances in km (else miles)
    bool per_100;             // economy is volume per 100 distance: lower is better
    bool electric;            // volume in kWh
};

const UnitsInfo& units_info(Units units);
// The units a setting word names ("us", "uk", "metric", "metric-kml", "electric",
// "electric-metric"), case folded; nothing for any other word.
std::optional<Units> parse_units(std::string_view word);
// Every unit, in the order the vehicle manager offers them.
constexpr Units all_units[] = {Units::us, Units::uk, Units::metric, Units::metric_kml,
                               Units::electric_us, Units::electric_metric};

// A caption written for miles in the vehicle's distance: each "MILES" of it as "   KM",
// right-aligned in the same five cells, so that every column stays where it stands. A
// vehicle counted in miles gets the caption as it is.
std::string distance_caption(std::string_view miles_caption, Units units);
// The eight cells over an odometer's column: "ODOMETER", or "ODOM. KM" for a vehicle
// counted in km.
const char* odometer_caption(Units units);
// The distance after a figure: "MI" or "KM".
const char* distance_abbreviation(Units units);
// A count of the distance: "1 MILE", "2 MILES"; "1 KM", "2 KM" (the figure as given).
std::string distance_count(const std::string& figure, double value, Units units);
// The setting word of the distance in plain output: "miles" or "km".
const char* distance_key(Units units);

// What one distance of from is in to (miles and km); what one volume of from is in to
// (US gallons, litres; kWh to kWh is 1). Nothing when the volumes cannot be converted
// (fuel to electricity).
double distance_factor(Units from, Units to);
std::optional<double> volume_factor(Units from, Units to);
