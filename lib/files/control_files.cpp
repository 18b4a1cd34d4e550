#include "files/control_files.h"

#include "core/errors.h"
#include "core/numbers.h"
#include "files/journal.h"
#include "files/suite_lock.h"

namespace {

constexpr int drive_record_length = 128;
constexpr FieldSlice drive_number_field{0, 4};
constexpr FieldSlice drive_letter_field{4, 1};

// 1, 3 and 4-23 share the control-record layout; 2 is the company record.
constexpr int company_record = 2;
constexpr int defaults_record = 3;

std::string byte_slice(const RecordFile& file, FieldSlice field) { return field_text(file, field); }

// A 2-byte integer followed by blanks to the field's width ("01 00 20" for 1 in 3 bytes).
std::string number_field(long n, int width) {
    if (n < 1) throw TmlError("Bad record number");
    if (n > 32767) throw TmlError("Overflow");
    std::string text = int16_to_bytes(static_cast<int>(n));
    text.resize(width, ' ');
    return text;
}

// The typed name as the 8-byte key that slots are compared with; a name longer than the
// field can match no slot.
bool name_key(std::string_view name, std::string& key) {
    if (name.size() > static_cast<size_t>(control_field::name.width)) return false;
    key.assign(name);
    key.resize(control_field::name.width, ' ');
    return true;
}

char slot_status(RecordFile& file, int slot) {
    read_record(file, slot);
    return file.buffer[control_field::status.offset];
}

void assign_vehicle_fields(RecordFile& file, const ControlRecord& record) {
    set_field(file, control_field::name, record.name);
    for (int i = 0; i < 6; ++i) set_field(file, control_field::paid(i), record.paid[i]);
    for (int i = 0; i < 8; ++i) set_field(file, control_field::maint(i), record.maint[i]);
    for (int i = 0; i < 4; ++i) set_field(file, control_field::travel(i), record.travel[i]);
}

}  // namespace

// ---- TDRIVE.CTL ----

char read_drive_file() {
    RecordFile drive;
    if (!open_existing_record_file(drive, "TDRIVE.CTL", drive_record_length))
        throw TmlError("File not found");
    read_record(drive, 1);
    char letter = drive.buffer[drive_letter_field.offset];
    close_file(drive);
    return letter;
}

void write_drive_file(char drive_letter) {
    if (drive_letter < 'A' || drive_letter > 'Z') throw TmlError("Illegal function call");
    RecordFile drive;
    open_record_file(drive, "TDRIVE.CTL", drive_record_length);
    // Reading first keeps bytes 5-127 as they were; an empty file reads as zero bytes and
    // so becomes one record of the number, the letter and zeros.
    read_record(drive, 1);
    set_field(drive, drive_number_field, number_field(1, drive_number_field.width));
    set_field(drive, drive_letter_field, std::string(1, drive_letter));
    write_record(drive, 1);
    close_file(drive);
}

// ---- TML.CTL ----

std::string control_file_name(char drive_letter) { return std::string(1, drive_letter) + ":TML.CTL"; }

namespace {

// Record n of a control file in its first state. Each record is built on zero bytes, so
// the reserved byte and the unused bytes are zero bytes; every field that a program reads
// holds its number, "D" and blanks.
std::string first_state_record(RecordFile& file, int n) {
    file.buffer.assign(control_record_length, '\0');
    if (n == company_record) {
        set_field(file, company_field::record_number, number_field(n, company_field::record_number.width));
        set_field(file, company_field::status, "D");
        set_field(file, company_field::name, "");
    } else {
        set_field(file, control_field::record_number, number_field(n, control_field::record_number.width));
        set_field(file, control_field::status, "D");
        assign_vehicle_fields(file, ControlRecord{});
        set_field(file, control_field::request, "");
    }
    return file.buffer;
}

// A control file cut short (a first start killed or a disk that filled while the records
// were written) is completed from the cut with the records in their first state, so the
// slots past the cut are free. Every byte before the cut stays as it is.
void complete_control_file(RecordFile& file) {
    const long length = file_length(file);
    if (length >= static_cast<long>(last_slot) * control_record_length) return;
    for (int n = static_cast<int>(length / control_record_length) + 1; n <= last_slot; ++n) {
        const long start = static_cast<long>(n - 1) * control_record_length;
        const size_t kept = length > start ? static_cast<size_t>(length - start) : 0;
        std::string record = first_state_record(file, n);
        if (kept > 0) {
            read_record(file, n);
            // A record cut while its first state was written is finished in that state;
            // any other cut record keeps reading as it did, zero bytes after the cut, so
            // that a cut name never becomes another vehicle's.
            if (file.buffer.compare(0, kept, record, 0, kept) != 0) record.assign(record.size(), '\0');
            record.replace(0, kept, file.buffer, 0, kept);
        }
        file.buffer = record;
        write_record(file, n);
    }
}

}  // namespace

void open_control_file(RecordFile& file, char drive_letter) {
    open_record_file(file, control_file_name(drive_letter), control_record_length);
    // The lock comes before anything is written, so that a second program never
    // initialises or changes a control file that the first one is using.
    hold_suite_lock(file.path);
    // A change that a killed program left half-done is put back before anything is read.
    // It may have put back the control file itself (even removed it): open it again.
    if (recover_journal(data_directory_of(file))) {
        close_file(file);
        open_record_file(file, control_file_name(drive_letter), control_record_length);
        hold_suite_lock(file.path);
    }
    complete_control_file(file);
}

void initialise_control_file(RecordFile& file) {
    for (int n = 1; n <= last_slot; ++n) {
        file.buffer = first_state_record(file, n);
        write_record(file, n);
    }
}

ControlRecord control_record_from_buffer(const RecordFile& file) {
    ControlRecord record;
    record.record_number = bytes_to_int16(byte_slice(file, control_field::record_number));
    record.status = file.buffer[control_field::status.offset];
    record.name = byte_slice(file, control_field::name);
    for (int i = 0; i < 6; ++i) record.paid[i] = byte_slice(file, control_field::paid(i));
    for (int i = 0; i < 8; ++i) record.maint[i] = byte_slice(file, control_field::maint(i));
    for (int i = 0; i < 4; ++i) record.travel[i] = byte_slice(file, control_field::travel(i));
    record.request = byte_slice(file, control_field::request);
    return record;
}

ControlRecord read_control_record(RecordFile& file, int n) {
    read_record(file, n);
    return control_record_from_buffer(file);
}

void write_control_record(RecordFile& file, int n, const ControlRecord& record) {
    set_field(file, control_field::record_number, number_field(n, control_field::record_number.width));
    set_field(file, control_field::status, std::string(1, record.status));
    assign_vehicle_fields(file, record);
    write_record(file, n);
}

CompanyRecord read_company_record(RecordFile& file) {
    read_record(file, company_record);
    CompanyRecord record;
    record.record_number = bytes_to_int16(byte_slice(file, company_field::record_number));
    record.status = file.buffer[company_field::status.offset];
    record.name = byte_slice(file, company_field::name);
    return record;
}

void write_company_record(RecordFile& file, const CompanyRecord& record) {
    set_field(file, company_field::record_number,
              number_field(company_record, company_field::record_number.width));
    set_field(file, company_field::status, std::string(1, record.status));
    set_field(file, company_field::name, record.name);
    write_record(file, company_record);
}

std::string read_report_request(RecordFile& file) {
    read_record(file, 1);
    return byte_slice(file, control_field::request);
}

void write_report_request(RecordFile& file, std::string_view request) {
    read_record(file, 1);
    set_field(file, control_field::request, request);
    write_record(file, 1);
}

// ---- Vehicle slots ----

std::vector<int> listed_slots(RecordFile& file) {
    std::vector<int> slots;
    for (int slot = first_slot; slot <= last_slot; ++slot)
        if (slot_status(file, slot) != 'D') slots.push_back(slot);
    return slots;
}

bool any_active_vehicle(RecordFile& file) {
    for (int slot = first_slot; slot <= last_slot; ++slot)
        if (slot_status(file, slot) == ' ') return true;
    return false;
}

int lowest_free_slot(RecordFile& file) {
    for (int slot = first_slot; slot <= last_slot; ++slot)
        if (slot_status(file, slot) == 'D') return slot;
    return 0;
}

int find_vehicle(RecordFile& file, std::string_view name) {
    std::string key;
    if (!name_key(name, key)) return 0;
    for (int slot = first_slot; slot <= last_slot; ++slot) {
        // A freed slot is passed over even if an edited file left a name in it.
        if (slot_status(file, slot) == 'D') continue;
        if (byte_slice(file, control_field::name) == key) return slot;
    }
    return 0;
}

bool active_vehicle_named(RecordFile& file, std::string_view name) {
    std::string key;
    if (!name_key(name, key)) return false;
    for (int slot = first_slot; slot <= last_slot; ++slot)
        if (slot_status(file, slot) == ' ' && byte_slice(file, control_field::name) == key) return true;
    return false;
}

void select_vehicle(RecordFile& file, int slot) {
    ControlRecord chosen = read_control_record(file, slot);
    // Record 1 is read first so that its reserved byte and a pending report request
    // (bytes 247-255) survive the selection.
    read_record(file, 1);
    chosen.status = 'D';
    write_control_record(file, 1, chosen);
}

void delete_vehicle(RecordFile& file, int slot) {
    // Not read first: the bytes not assigned are written as the buffer holds them.
    ControlRecord freed;
    freed.status = 'D';
    write_control_record(file, slot, freed);
}

bool valid_vehicle_name(std::string_view name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string current_vehicle_name(const ControlRecord& record1) {
    std::string name = record1.name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return valid_vehicle_name(name) ? name : std::string();
}
