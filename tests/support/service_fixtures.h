// Fixtures of the service schedule and reminder tests: a home whose current vehicle is VAN
// with its fuel log, maintenance log, schedule and reminders written through the suite's
// own file layer, and the day the due list is worked out for fixed.
#pragma once

#include <string>
#include <vector>

#include "core/dates.h"
#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "files/service_book_file.h"
#include "test_support.h"

namespace service_test {

struct Fill {
    std::string date;
    std::string odometer;  // as typed, "015000.0"
};

struct Job {
    std::string date;
    std::string odometer;  // "012600"
    std::string description;
    std::string codes;     // "AG "
    bool deleted = false;
};

struct Service {
    char code;
    std::string text;
    int miles;   // 0: none
    int months;  // 0: none
};

struct Due {
    std::string text;
    std::string due_date;  // empty: none
    int due_odometer = 0;  // 0: none
    int set_odometer = 0;
    bool done = false;
};

// The record 1 the vehicle manager writes into VAN.SRV and VAN.REM.
inline std::string book_placeholder() {
    std::string r(128, '\0');
    r[0] = 1;
    r[2] = ' ';
    r[3] = ' ';
    r[4] = '1';
    return r;
}

struct ServiceHome {
    TempHome home;

    // VAN selected, with the maintenance code texts G and H; a beginning odometer of 10000
    // and empty books. Today is fixed at 06-01-24.
    ServiceHome() {
        set_today(Date{2024, 6, 1});
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord current = read_control_record(control, 1);
        current.name = "VAN     ";
        for (auto& t : current.paid) t = std::string(15, ' ');
        for (auto& t : current.maint) t = std::string(13, ' ');
        for (auto& t : current.travel) t = std::string(10, ' ');
        current.maint[0] = "OIL          ";
        current.maint[1] = "TIRES        ";
        write_control_record(control, 1, current);
        ControlRecord slot = current;
        slot.status = ' ';
        write_control_record(control, first_slot, slot);
        CompanyRecord company;
        company.name = "TARNWICK HAULAGE";
        write_company_record(control, company);
        close_file(control);
        fuel({});
        maint({});
        write_bytes(home.file("VAN.SRV"), book_placeholder());
        write_bytes(home.file("VAN.REM"), book_placeholder());
    }
    ~ServiceHome() { set_today(std::nullopt); }

    void fuel(const std::vector<Fill>& fills) {
        RecordFile log;
        std::remove(home.file("VAN.GAS").c_str());
        open_record_file(log, "C:VAN.GAS", log_record_length);
        write_beginning_record(log, "010000.0");
        for (const Fill& f : fills) {
            FuelRecord record;
            record.date = f.date;
            record.odometer = f.odometer + " ";
            record.gallons = "010.000 ";
            record.fill = 'Y';
            record.cost = "0030.00 ";
            append_fuel_record(log, record);
        }
        close_file(log);
    }

    void maint(const std::vector<Job>& jobs) {
        std::remove(home.file("VAN.MNT").c_str());
        RecordFile log;
        open_record_file(log, "C:VAN.MNT", log_record_length);
        write_placeholder_record(log);
        for (const Job& job : jobs) {
            MaintRecord record;
            record.date = job.date;
            record.odometer = job.odometer + " ";
            record.description = job.description;
            record.cost = "00025.00 ";
            record.tax = "001.50 ";
            record.codes = job.codes;
            long n = new_maint_record_number(log);
            write_maint_record(log, n, record);
            if (job.deleted) mark_maint_deleted(log, n);
        }
        close_file(log);
    }

    void schedule(const std::vector<Service>& lines) {
        RecordFile book;
        open_record_file(book, "C:VAN.SRV", service_record_length);
        for (const Service& s : lines) {
            ServiceLine line;
            line.code = s.code;
            line.text = s.text;
            line.miles = s.miles ? typed_number_text(s.miles, 5) : std::string(6, ' ');
            line.months = s.months ? typed_number_text(s.months, 2) : std::string(3, ' ');
            write_service_line(book, new_book_record_number(book), line);
        }
        close_file(book);
    }

    void reminders(const std::vector<Due>& list) {
        RecordFile book;
        open_record_file(book, "C:VAN.REM", service_record_length);
        for (const Due& d : list) {
            Reminder reminder;
            reminder.text = d.text;
            reminder.due_date = d.due_date.empty() ? std::string(8, ' ') : d.due_date;
            reminder.due_odometer = d.due_odometer ? typed_number_text(d.due_odometer, 6) : std::string(7, ' ');
            reminder.set_odometer = typed_number_text(d.set_odometer, 6);
            reminder.done = d.done ? 'Y' : ' ';
            reminder.done_date = std::string(8, ' ');
            write_reminder(book, new_book_record_number(book), reminder);
        }
        close_file(book);
    }

    std::string srv() const { return read_bytes(home.file("VAN.SRV")); }
    std::string rem() const { return read_bytes(home.file("VAN.REM")); }
    std::string printed() const { return read_bytes(home.file("PRINTER.TXT")); }
};

// 17,600 on the odometer, the oil last changed at 12,600.
inline void oil_changed_at_12600(ServiceHome& van) {
    van.fuel({{"01-05-24", "010200.0"}, {"05-20-24", "017600.0"}});
    van.maint({{"01-10-24", "012600", "OIL CHANGE", "AG "}});
}

// That van with the oil changed every 3,000 miles, the tires rotated every 9,000 miles or
// 12 months, and a parking permit to renew on 06-20-24.
inline void oil_tires_and_permit(ServiceHome& van) {
    oil_changed_at_12600(van);
    van.schedule({{'G', "OIL CHANGE", 3000, 0}, {'H', "ROTATE TIRES", 9000, 12}});
    van.reminders({{"RENEW PARKING PERMIT", "06-20-24", 0, 0}});
}

}  // namespace service_test
