// Fixture travel logs: trips written field by field at the offsets of the travel-log
// layout, and the vehicle's travel-code texts in record 1 of TML.CTL.
#pragma once

#include <string>
#include <vector>

#include "files/control_files.h"
#include "files/record_file.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace travel_fixtures {

struct Trip {
    char status;  // " ", "D"
    std::string date, start, end;
    char code;
    std::string destination, purpose, tolls;
};

inline std::string trip_record(int number, const Trip& t) {
    std::string record(128, '\0');
    record[0] = t.status;
    record.replace(1, 4, number_bytes(number));
    put(record, 5, t.date, 8);
    put(record, 13, t.start, 9);
    put(record, 22, t.end, 9);
    record[31] = t.code;
    put(record, 32, t.destination, 24);
    put(record, 56, t.purpose, 24);
    put(record, 80, t.tolls, 8);
    return record;
}

// Record 1 as the vehicle manager writes it.
inline std::string travel_placeholder() {
    std::string record(128, '\0');
    record[0] = '1';
    record.replace(1, 4, number_bytes(1));
    return record;
}

// The trips as records 1, 2, ...; no trips is the placeholder alone.
inline void write_travel_log(const std::string& path, const std::vector<Trip>& trips) {
    std::string bytes;
    for (size_t i = 0; i < trips.size(); ++i) bytes += trip_record(static_cast<int>(i + 1), trips[i]);
    if (trips.empty()) bytes = travel_placeholder();
    write_bytes(path, bytes);
}

// Every code, either case; a deleted trip; a trip entered after later ones but dated
// before them; a start odometer in the converted shape.
inline std::vector<Trip> small_travel_log() {
    return {
        {' ', "01-04-25", "010000.0", "010042.5", 'A', "HARBOUR OFFICE", "SITE MEETING", "004.50"},
        {' ', "01-06-25", "010042.5", "010060.0", 'B', "NORTH DEPOT", "COMMUTE", "000.00"},
        {'D', "01-07-25", "010060.0", "010500.0", 'A', "DELETED TRIP", "TYPING SLIP", "010.00"},
        {' ', "01-09-25", "010060.0", "010160.0", 'c', "CITY CENTRE PARKING GARAGE", "SHOPPING", "012.00"},
        {' ', "12-30-24", "010160.0", "010180.0", 'D', "AIRPORT", "PICK UP CLIENT", "003.25"},
        {' ', "01-12-25", " 10180", "010380.9", 'a', "REGIONAL OFFICE", "QUARTERLY REVIEW", "015.75"},
        {' ', "02-03-25", "010380.9", "010400.1", 'B', "NORTH DEPOT", "COMMUTE", "000.00"},
    };
}

// The vehicle's four travel-code texts (10 characters each) in record 1 of TML.CTL.
inline void write_travel_texts(const std::vector<std::string>& texts = {"BUSINESS", "COMMUTE", "PERSONAL", ""}) {
    RecordFile control;
    open_control_file(control, 'C');
    ControlRecord record = read_control_record(control, 1);
    for (int i = 0; i < 4; ++i) record.travel[i] = fixed(texts[static_cast<size_t>(i)], 10);
    write_control_record(control, 1, record);
    close_file(control);
}

}  // namespace travel_fixtures
