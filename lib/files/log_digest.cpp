/*
 * Condenses a vehicle's fuel, maintenance and travel logs into a small digest file, so that the
 * facts and the pace can be had without reading every record. Records pass through the take
 * functions into LogFacts and dated readings, which go to PaceReadings for a reader or to DayHighs
 * when a digest is made or checked. A digest carries stamps of the three logs and a checksum; when
 * either does not fit, the logs are read instead. A log's digest must be removed before the log is
 * written and is made anew after it closes, and a list of removed digests links the two steps.
 */
#include "files/log_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"
#include "files/control_files.h"
#include "files/file_io.h"
#include "files/file_syscalls.h"
#include "files/fuel_log_file.h"
#include "files/home.h"
#include "files/journal.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "files/travel_log_file.h"

namespace {

// Codes G to N, in either case, become places 0 to 7 of last_done: 'g' gives 0 and 'N' gives 7.
// Anything else gives -1, which must be tested before it is used as an index.
int code_index(char code) {
    if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 'a' + 'A');
    return code >= 'G' && code <= 'N' ? code - 'G' : -1;
}

// The later of two records of one code: the later date (an undated record is older than
// any dated one), then the higher reading, then the one entered later.
bool later_than(const LastDone& a, const LastDone& b) {
    // An empty place loses to any record, so the first record of a code is taken even without a
    // date or a reading.
    if (!b.found) return true;
    if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
    if (a.date && *a.date != *b.date) return day_order(*b.date) < day_order(*a.date);
    if (a.odometer != b.odometer) return a.odometer > b.odometer;
    return a.order > b.order;
}

}  // namespace

// Zero means "no reading" in the facts: NaN, infinities and negative values become 0, so they can
// neither raise a maximum nor upset the comparisons in later_than.
double usable_reading(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// Record numbers start at 1. The first record gives the beginning odometer and the second the
// beginning date. The facts are updated even when nothing is returned; a reading comes back only
// when the date parses and the odometer is above zero.
std::optional<OdometerReading> take_fuel_fields(LogFacts& facts, long k, std::string_view odometer_text,
                                                std::string_view date) {
    double odometer = usable_reading(text_to_number(odometer_text));
    facts.current_odometer = std::max(facts.current_odometer, odometer);
    if (k == 1) facts.beginning_odometer = odometer;
    // The beginning record has no date of its own.
    if (k < 2) return std::nullopt;
    std::optional<Date> day = parse_date_text(date);
    if (k == 2) facts.beginning_date = day;
    if (day && odometer > 0) return OdometerReading{*day, odometer};
    return std::nullopt;
}

// A record without a date or a usable odometer returns no reading, yet it still competes for its
// code's place in last_done, where later_than ranks it.
std::optional<OdometerReading> take_maint_fields(LogFacts& facts, long n, char status, std::string_view odometer_text,
                                                 std::string_view codes, std::string_view date) {
    if (status == 'D' || status == '1') return std::nullopt;  // deleted, or the placeholder
    double odometer = usable_reading(text_to_number(odometer_text));
    facts.current_odometer = std::max(facts.current_odometer, odometer);
    std::optional<Date> day = parse_date_text(date);
    // The code is the second character of the field; a shorter field has none, and the record then
    // counts for its odometer alone.
    int index = codes.size() >= 2 ? code_index(codes[1]) : -1;
    if (index >= 0) {
        LastDone done{true, day, odometer, n};
        if (later_than(done, facts.last_done[static_cast<size_t>(index)])) facts.last_done[static_cast<size_t>(index)] = done;
    }
    if (day && odometer > 0) return OdometerReading{*day, odometer};
    return std::nullopt;
}

// A trip counts by its end reading. It can raise the current odometer but touches neither the
// beginning facts nor last_done.
std::optional<OdometerReading> take_trip_fields(LogFacts& facts, char status, std::string_view end_text,
                                                std::string_view date) {
    if (status == trip_deleted_status || status == trip_placeholder_status) return std::nullopt;
    double odometer = usable_reading(text_to_number(end_text));
    facts.current_odometer = std::max(facts.current_odometer, odometer);
    std::optional<Date> day = parse_date_text(date);
    if (day && odometer > 0) return OdometerReading{*day, odometer};
    return std::nullopt;
}

PaceReadings::PaceReadings(const Date& today, const Date& window_start)
    : today_(today), today_key_(day_order(today)), window_start_key_(day_order(window_start)) {}

// Readings may come in any order. Two starting points are kept: the latest day up to the window's
// start, with the highest reading of all days up to then, and the earliest day with its own
// highest. With a window starting on 10 March, readings of 5200 on 1 March, 5100 on 8 March and
// 5600 on 20 March leave 8 March at 5200 and 1 March at 5200.
void PaceReadings::take(const OdometerReading& reading) {
    const long key = day_order(reading.date);
    // The readings of days after today (a mistyped year) say nothing of the pace so far.
    if (key > today_key_) return;
    ++readings_;
    highest_ = std::max(highest_, reading.odometer);
    if (key <= window_start_key_) {
        if (!start_day_ || key > start_key_) {
            start_day_ = reading.date;
            start_key_ = key;
        }
        start_highest_ = std::max(start_highest_, reading.odometer);
    }
    if (!first_day_ || key < first_key_) {
        first_day_ = reading.date;
        first_key_ = key;
        // An earlier day replaces the value outright; a maximum with the old one would carry a
        // later day's odometer back to it.
        first_highest_ = reading.odometer;
    } else if (key == first_key_) {
        first_highest_ = std::max(first_highest_, reading.odometer);
    }
}

// The point the pace is counted from: the one at the window's start if there is one, else the
// earliest day. Nothing comes back when take has kept no reading.
std::optional<OdometerReading> PaceReadings::from() const {
    if (start_day_) return OdometerReading{*start_day_, start_highest_};
    if (first_day_) return OdometerReading{*first_day_, first_highest_};
    return std::nullopt;
}

namespace {

// ---- The logs read through ----

std::string_view field_bytes(const RecordFile& file, FieldSlice slice) {
    // The view looks into the file's buffer, so it must be used up before the next record is read
    // or the file is closed.
    return std::string_view(file.buffer).substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
}

// The logs are read through in blocks of this many records, and only the fields the due
// rule looks at are taken from each record's bytes.
constexpr int history_block_records = 512;

// Size and modification time alone can stay the same through a change, since programs can set the
// modification time back. The change time and the inode help to show a file rewritten or put in
// place of another.
struct Stamp {
    bool exists = false;
    std::int64_t size = 0, mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

Stamp stamp_of(const std::string& path) {
    Stamp stamp;
    struct stat st;
    // Any failure of stat gives the stamp of an absent log. Two such stamps are equal, so a digest
    // made without a travel log stays usable as long as there is still none.
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtime_s = st.st_mtim.tv_sec;
    stamp.mtime_ns = st.st_mtim.tv_nsec;
    stamp.ctime_s = st.st_ctim.tv_sec;
    stamp.ctime_ns = st.st_ctim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

struct LogPaths {
    std::array<std::string, 3> dos;  // fuel, maintenance, travel
    std::string digest;              // where the digest lies
    // The files are looked at afresh on every call, so comparing the result with an earlier one
    // shows whether a log changed in between. The order must stay that of dos, because the digest
    // stores the stamps by position.
    std::array<Stamp, 3> stamps() const {
        std::array<Stamp, 3> stamps;
        for (size_t i = 0; i < 3; ++i) stamps[i] = stamp_of(resolve_dos_name(dos[i]));
        return stamps;
    }
};

LogPaths paths_of(char drive_letter, std::string_view vehicle_name) {
    return {{fuel_log_name(drive_letter, vehicle_name), maint_log_name(drive_letter, vehicle_name),
             travel_log_name(drive_letter, vehicle_name)},
            resolve_dos_name(log_digest_name(drive_letter, vehicle_name))};
}

// Every record of the logs that exist, in the order fuel, maintenance, travel: the fuel
// log's record number, odometer and date; a maintenance record's number, status, odometer,
// codes and date; a trip's status, end and date.
template <typename Fuel, typename Maint, typename Trip>
void walk_logs(const LogPaths& paths, Fuel&& fuel, Maint&& maint, Trip&& trip) {
    // One RecordFile serves the three logs in turn, so each is closed before the next is opened. A
    // log that does not open is passed over without a callback.
    RecordFile log;
    auto each_record = [&log](long (*record_count)(const RecordFile&), auto take) {
        ScanReads reads(log, history_block_records);
        const long count = record_count(log);
        for (long k = 1; k <= count; ++k) {
            read_record(log, k);
            take(k);
        }
        close_file(log);
    };
    if (open_fuel_log(log, paths.dos[0]))
        each_record(fuel_record_count, [&](long k) {
            fuel(k, field_bytes(log, fuel_field::odometer), field_bytes(log, fuel_field::date));
        });
    if (open_maint_log(log, paths.dos[1]))
        each_record(maint_record_count, [&](long n) {
            maint(n, log.buffer[static_cast<size_t>(maint_field::status.offset)], field_bytes(log, maint_field::odometer),
                  field_bytes(log, maint_field::codes), field_bytes(log, maint_field::date));
        });
    if (open_travel_log(log, paths.dos[2]))
        each_record(travel_record_count, [&](long) {
            trip(log.buffer[static_cast<size_t>(travel_field::status.offset)], field_bytes(log, travel_field::end),
                 field_bytes(log, travel_field::date));
        });
}

// Every record of the logs that exist, each taken into the facts and its reading handed on.
template <typename Reading>
LogFacts read_logs(const LogPaths& paths, Reading&& reading) {
    LogFacts facts;
    auto pass_on = [&](const std::optional<OdometerReading>& r) {
        if (r) reading(*r);
    };
    walk_logs(
        paths,
        [&](long k, std::string_view odometer, std::string_view date) {
            pass_on(take_fuel_fields(facts, k, odometer, date));
        },
        [&](long n, char status, std::string_view odometer, std::string_view codes, std::string_view date) {
            pass_on(take_maint_fields(facts, n, status, odometer, codes, date));
        },
        [&](char status, std::string_view end, std::string_view date) {
            pass_on(take_trip_fields(facts, status, end, date));
        });
    return facts;
}

// ---- The digest's bytes ----

constexpr char digest_magic[] = "TMLHST01";
constexpr size_t magic_size = 8;
// One byte for exists, then the size, the four time fields and the inode at 8 bytes each.
constexpr size_t stamp_size = 1 + 8 * 6;
constexpr size_t done_size = 1 + 4 + 8 + 8;
// The head is always 355 bytes: 8 of magic, 4 for the number of days, 8 of checksum, three stamps
// of 49, two odometers of 8, a date of 4 and eight last-done entries of 21. A change here must be
// matched in both encode_head and decode_head.
constexpr size_t header_size = magic_size + 4 + 8 + 3 * stamp_size + 8 + 8 + 4 + 8 * done_size;
constexpr size_t day_size = 4 + 8;
// Every day from 1980 to 2079 (the years the dates can hold) has a reading at most.
constexpr long most_days = 100 * 372;

// The low byte goes first on every machine: 0x0102 in two bytes is stored as 02 01.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
// The bits are stored unrounded, so a number read back can be compared with == against one freshly
// worked out from the logs.
void put_double(std::string& out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put(out, bits, 8);
}
// Written as decimal digits, 5 March 2024 is 20240305. No date is 0, which no dated record from
// 1980 on can produce.
std::uint32_t date_number(const std::optional<Date>& date) {
    return date ? static_cast<std::uint32_t>(date->year * 10000 + date->month * 100 + date->day) : 0;
}

// Reads fields in the order they were put and checks no length itself; the caller must have made
// sure that the bytes are there.
struct Reader {
    const char* p;
    std::uint64_t get(int bytes) {
        std::uint64_t value = 0;
        // Copying fewer than 8 bytes fills the low end of value only on a little-endian machine;
        // elsewhere the bytes are put together one by one.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, p, static_cast<size_t>(bytes));
        } else {
            for (int i = 0; i < bytes; ++i)
                value |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        }
        p += bytes;
        return value;
    }
    double get_double() {
        std::uint64_t bits = get(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

// Undoes date_number: 20240305 gives 2024, then 202403 % 100 = 3, then 5.
std::optional<Date> date_of_number(std::uint32_t number) {
    if (number == 0) return std::nullopt;
    return Date{static_cast<int>(number / 10000), static_cast<int>(number / 100 % 100), static_cast<int>(number % 100)};
}

// A checksum of the bytes after the head's checksum, eight at a time: a digest of the
// longest logs holds some 400 KB, read through on every count of what is due.
struct Checksum {
    std::uint64_t value = 0x9E3779B97F4A7C15ULL;
    // The bytes after the last whole word go in singly, so the sum depends on where the calls cut
    // the data. Writer and reader both add the 335 bytes of the head first, then days in pieces of
    // 4096 * 12 = 49152 bytes, a whole number of words. A piece size that is no multiple of 8
    // would have to be changed on both sides together.
    void add(const char* data, size_t size) {
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            value = (value ^ word) * 0x100000001B3ULL;
            // Multiplying carries a difference only towards the high bits; the shift brings it
            // down again, so it also reaches the low bits of the next step.
            value ^= value >> 29;
        }
        for (; i < size; ++i) value = (value ^ static_cast<unsigned char>(data[i])) * 0x100000001B3ULL;
    }
};

// The day count and the checksum stand directly after the magic because both users of the checksum
// skip exactly those 12 bytes. The count is therefore not in the sum; read_digest holds it against
// the file's length.
std::string encode_head(const std::array<Stamp, 3>& stamps, const LogFacts& facts, std::uint32_t days,
                        std::uint64_t checksum) {
    std::string out(digest_magic, magic_size);
    put(out, days, 4);
    put(out, checksum, 8);
    for (const Stamp& s : stamps) {
        put(out, s.exists ? 1 : 0, 1);
        for (std::int64_t v : {s.size, s.mtime_s, s.mtime_ns, s.ctime_s, s.ctime_ns}) put(out, static_cast<std::uint64_t>(v), 8);
        put(out, s.inode, 8);
    }
    put_double(out, facts.current_odometer);
    put_double(out, facts.beginning_odometer);
    put(out, date_number(facts.beginning_date), 4);
    for (const LastDone& done : facts.last_done) {
        put(out, done.found ? 1 : 0, 1);
        put(out, date_number(done.date), 4);
        put_double(out, done.odometer);
        put(out, static_cast<std::uint64_t>(done.order), 8);
    }
    return out;
}

struct Head {
    std::array<Stamp, 3> stamps;
    LogFacts facts;
    std::uint32_t days = 0;
    std::uint64_t checksum = 0;
};

// Checks the length, the magic and the number of days. The checksum is only carried along here,
// for read_digest to compare once it has seen the days.
std::optional<Head> decode_head(std::string_view bytes) {
    if (bytes.size() < header_size || bytes.substr(0, magic_size) != std::string_view(digest_magic, magic_size))
        return std::nullopt;
    Head head;
    Reader r{bytes.data() + magic_size};
    head.days = static_cast<std::uint32_t>(r.get(4));
    head.checksum = r.get(8);
    for (Stamp& s : head.stamps) {
        s.exists = r.get(1) != 0;
        for (std::int64_t* v : {&s.size, &s.mtime_s, &s.mtime_ns, &s.ctime_s, &s.ctime_ns}) *v = static_cast<std::int64_t>(r.get(8));
        s.inode = r.get(8);
    }
    head.facts.current_odometer = r.get_double();
    head.facts.beginning_odometer = r.get_double();
    head.facts.beginning_date = date_of_number(static_cast<std::uint32_t>(r.get(4)));
    for (LastDone& done : head.facts.last_done) {
        done.found = r.get(1) != 0;
        done.date = date_of_number(static_cast<std::uint32_t>(r.get(4)));
        done.odometer = r.get_double();
        done.order = static_cast<long>(r.get(8));
    }
    // With this limit a digest is at most 355 + 37200 * 12 = 446755 bytes long.
    if (head.days > static_cast<std::uint32_t>(most_days)) return std::nullopt;
    return head;
}

// Each month gets 31 places and each year 372, so slots rise with the date and some stay unused. 5
// March 2024 is 44 * 372 + 2 * 31 + 4 = 16434. A date outside the table gives -1.
long slot_of(const Date& d) {
    if (d.year < 1980 || d.year > 2079 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return -1;
    return (d.year - 1980) * 372L + (d.month - 1) * 31L + (d.day - 1);
}

// Undoes slot_of: 16434 / 372 = 44 gives 2024, the remainder 66 / 31 = 2 gives March, and 16434 %
// 31 = 4 gives the 5th. The day can be taken from the whole slot because 372 is a multiple of 31.
Date date_of_slot(long slot) {
    return Date{static_cast<int>(1980 + slot / 372), static_cast<int>(slot % 372 / 31 + 1), static_cast<int>(slot % 31 + 1)};
}

// The digest read through in pieces: its head, and each day handed to the sink. Nothing
// when it is missing, not the suite's or torn.
template <typename Sink>
std::optional<Head> read_digest(const std::string& path, Sink&& sink) {
    // The sink receives days before the checksum has been compared, so whatever it gathers counts
    // only when a head is returned. Callers must drop it otherwise.
    int fd;
    do {
        // O_NOFOLLOW refuses a symbolic link in the digest's place, and O_NONBLOCK keeps the open
        // from waiting on a FIFO, which the test for a regular file then turns away.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    std::optional<Head> head;
    struct stat st;
    std::string buffer(header_size, '\0');
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_range(fd, buffer.data(), header_size, 0) == static_cast<ssize_t>(header_size))
        head = decode_head(buffer);
    // The length must match the day count exactly: two days make 355 + 24 = 379 bytes. A file cut
    // short or with bytes added is dropped before any day is handed out.
    if (head && st.st_size != static_cast<off_t>(header_size + head->days * day_size)) head.reset();
    if (head) {
        Checksum sum;
        sum.add(buffer.data() + magic_size + 12, header_size - magic_size - 12);
        constexpr size_t piece_days = 4096;
        buffer.resize(piece_days * day_size);
        off_t offset = static_cast<off_t>(header_size);
        for (std::uint32_t left = head->days; left > 0;) {
            const std::uint32_t n = std::min<std::uint32_t>(left, piece_days);
            const size_t bytes = n * day_size;
            if (read_range(fd, buffer.data(), bytes, offset) != static_cast<ssize_t>(bytes)) {
                head.reset();
                break;
            }
            sum.add(buffer.data(), bytes);
            Reader r{buffer.data()};
            for (std::uint32_t i = 0; i < n; ++i) {
                std::optional<Date> day = date_of_number(static_cast<std::uint32_t>(r.get(4)));
                double reached = r.get_double();
                if (day) sink(OdometerReading{*day, reached});
            }
            offset += static_cast<off_t>(bytes);
            left -= n;
        }
        if (head && sum.value != head->checksum) head.reset();
    }
    ::close(fd);
    return head;
}

// Exact comparison is right here: both sides come from the same take functions, and the digest
// keeps the bits of each number.
bool same_facts(const LogFacts& a, const LogFacts& b) {
    if (a.current_odometer != b.current_odometer || a.beginning_odometer != b.beginning_odometer ||
        a.beginning_date != b.beginning_date)
        return false;
    for (size_t i = 0; i < a.last_done.size(); ++i) {
        const LastDone &x = a.last_done[i], &y = b.last_done[i];
        if (x.found != y.found || x.date != y.date || x.odometer != y.odometer || x.order != y.order) return false;
    }
    return true;
}

// ---- The digests this program took away ----

struct Removed {
    // A vehicle whose digest was taken away for a write and not yet made again. Its three logs
    // share one digest, so they share one entry, found by path.
    char drive = 0;
    std::string vehicle;
    std::string path;  // of the digest
};

// Shared by before_log_write, log_closing, after_log_close and remake_log_digests. While an entry
// stands, further writes to that vehicle's logs skip the removal.
std::vector<Removed>& removed_digests() {
    static std::vector<Removed> removed;
    return removed;
}

// The vehicle whose log the record file is, if it is one.
std::optional<Removed> log_of(const RecordFile& file) {
    // Nothing is returned for a name without a drive or with an extension other than those of the
    // three logs, so the callers leave every other record file alone.
    std::optional<DosName> name = parse_dos_name(file.name);
    if (!name || name->drive == 0) return std::nullopt;
    if (name->extension != "GAS" && name->extension != "MNT" && name->extension != "TRV") return std::nullopt;
    const std::string directory = directory_of_path(file.path);
    return Removed{name->drive, name->stem, directory + "/" + name->stem + ".HST"};
}

void forget_removed(const std::string& path) {
    std::vector<Removed>& removed = removed_digests();
    removed.erase(std::remove_if(removed.begin(), removed.end(), [&](const Removed& r) { return r.path == path; }),
                  removed.end());
}

}  // namespace

void DayHighs::take(const OdometerReading& r) {
    long slot = slot_of(r.date);
    // A reading whose date has no slot is noted rather than dropped silently, since a digest made
    // without it would differ from the logs.
    if (slot < 0) {
        unplaced_ = true;
        return;
    }
    // The table of 37200 numbers is only set up once there is a reading to place; 0 in it means a
    // day without one.
    if (highest_.empty()) highest_.assign(static_cast<size_t>(most_days), 0.0);
    double& h = highest_[static_cast<size_t>(slot)];
    h = std::max(h, r.odometer);
}

template <typename Sink>
std::uint32_t DayHighs::each(Sink&& sink) const {
    // Each day is given the highest reading up to and including it, so the numbers never fall:
    // 100, 90 and 120 go out as 100, 100 and 120. The count returned is what the digest's head
    // stores as its number of days.
    double reached = 0;
    std::uint32_t days = 0;
    for (size_t slot = 0; slot < highest_.size(); ++slot) {
        if (highest_[slot] <= 0) continue;
        reached = std::max(reached, highest_[slot]);
        sink(date_of_slot(static_cast<long>(slot)), reached);
        ++days;
    }
    return days;
}

// Yields the same days and running highs as each, but one per call, so they can be held against
// another sequence. The slot is stepped past before returning, so the next call goes on behind it.
std::optional<OdometerReading> DayHighs::Walk::next() {
    for (; slot_ < days_.highest_.size(); ++slot_) {
        const double h = days_.highest_[slot_];
        if (h <= 0) continue;
        reached_ = std::max(reached_, h);
        return OdometerReading{date_of_slot(static_cast<long>(slot_++)), reached_};
    }
    return std::nullopt;
}

// The witness takes the fields as walk_logs hands them out. It must be given every record of the
// logs with its own number before state is asked, or the comparison there fails.
void DigestWitness::fuel(long k, std::string_view odometer, std::string_view date) {
    if (auto r = take_fuel_fields(facts_, k, odometer, date)) days_.take(*r);
}

void DigestWitness::maint(long n, char status, std::string_view odometer, std::string_view codes,
                          std::string_view date) {
    if (auto r = take_maint_fields(facts_, n, status, odometer, codes, date)) days_.take(*r);
}

void DigestWitness::trip(char status, std::string_view end, std::string_view date) {
    if (auto r = take_trip_fields(facts_, status, end, date)) days_.take(*r);
}

// Missing means no file at all; stale means unreadable, torn or made from logs with other stamps;
// wrong means that the stamps fit but the contents do not agree with the records fed in.
DigestState DigestWitness::state(char drive_letter, std::string_view vehicle_name) const {
    const LogPaths paths = paths_of(drive_letter, vehicle_name);
    struct stat st;
    if (::lstat(paths.digest.c_str(), &st) != 0) return DigestState::missing;
    // The digest's days against the logs' as it is read: the longest logs have some 32,000.
    DayHighs::Walk walk(days_);
    bool same = true;
    std::optional<Head> head = read_digest(paths.digest, [&](const OdometerReading& stored) {
        std::optional<OdometerReading> day = walk.next();
        if (!day || day->date != stored.date || day->odometer != stored.odometer) same = false;
    });
    if (!head || head->stamps != paths.stamps()) return DigestState::stale;
    // The walk must be at its end as well: a day left over is one the logs have and the digest
    // lacks.
    if (!same_facts(facts_, head->facts) || !same || walk.next()) return DigestState::wrong;
    return DigestState::current;
}

std::string log_digest_name(char drive_letter, std::string_view vehicle_name) {
    // A name padded with blanks is cut at the first one, so "CAR1    " on drive C gives
    // C:CAR1.HST. Without a blank, find returns npos and the whole name is kept.
    std::string stem(vehicle_name.substr(0, vehicle_name.find(' ')));
    if (!valid_vehicle_name(stem)) throw TmlError("Bad file number");
    return std::string(1, drive_letter) + ":" + stem + ".HST";
}

LogHistory read_log_history(char drive_letter, std::string_view vehicle_name, const Date& today,
                            const Date& window_start) {
    const LogPaths paths = paths_of(drive_letter, vehicle_name);
    LogHistory history;
    history.pace = PaceReadings(today, window_start);
    // Only the earliest day, the window's start and today matter of the digest's days; the
    // highest reading up to a day makes them the readings the logs would give.
    std::optional<OdometerReading> first, at_start, at_today;
    const long today_key = day_order(today), start_key = day_order(window_start);
    // The days come in ascending order, so the last one to pass each test is the latest. For days
    // 5, 10 and 20 with a window start of 12 and today at 25, these end as 5, 10 and 20.
    std::optional<Head> head = read_digest(paths.digest, [&](const OdometerReading& r) {
        const long key = day_order(r.date);
        if (!first) first = r;
        if (key <= start_key) at_start = r;
        if (key <= today_key) at_today = r;
    });
    // The stamps are compared with the logs as they are now. If they differ, the readings gathered
    // above are left unused and the logs are read through.
    if (head && head->stamps == paths.stamps()) {
        history.facts = head->facts;
        // The three may be the same day; the key of the last one fed keeps it from being taken
        // twice. PaceReadings thus counts at most three readings on this path, not one per record.
        long fed = -1;
        for (const std::optional<OdometerReading>* r : {&first, &at_start, &at_today}) {
            if (!*r || day_order((*r)->date) <= fed) continue;
            history.pace.take(**r);
            fed = day_order((*r)->date);
        }
        return history;
    }
    history.facts = read_logs(paths, [&](const OdometerReading& r) { history.pace.take(r); });
    return history;
}

bool write_log_digest(char drive_letter, std::string_view vehicle_name) {
    const LogPaths paths = paths_of(drive_letter, vehicle_name);
    // Taken before the logs are read and compared again afterwards, so a log changed during the
    // reading gets no digest that mixes old and new records.
    const std::array<Stamp, 3> stamps = paths.stamps();
    DayHighs table;
    const LogFacts facts = read_logs(paths, [&](const OdometerReading& r) { table.take(r); });
    FileSyscalls& sys = file_syscalls();
    // Whatever was there is gone first, so that a write cut short leaves none.
    if (sys.unlink(paths.digest.c_str()) != 0 && errno != ENOENT) return false;
    if (!table.complete() || stamps != paths.stamps()) return false;
    if (std::none_of(stamps.begin(), stamps.end(), [](const Stamp& s) { return s.exists; })) return false;
    // This comes after the unlink and before the open, so a change under way notes the digest as
    // absent, and a rollback does not leave one describing records that were put back.
    journal_before_create(paths.digest);
    // Neither the digest nor its name is flushed to the device (but by the change it is
    // part of): one lost to a power cut is no digest, and one torn fails its checksum.
    int fd;
    do {
        // O_EXCL makes the open fail if anything has appeared under the name since the unlink,
        // rather than writing into it.
        fd = sys.open(paths.digest.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // The checksum runs over the head after its own field (the facts and stamps, known
    // now), then over the days as they are written.
    std::string head = encode_head(stamps, facts, 0, 0);
    Checksum sum;
    sum.add(head.data() + magic_size + 12, header_size - magic_size - 12);
    std::string days;
    off_t offset = static_cast<off_t>(header_size);
    bool ok = true;
    // After a failed write the sum and the offset still move on, but nothing more is written, and
    // the file is removed at the end.
    auto flush_days = [&] {
        sum.add(days.data(), days.size());
        size_t done = 0;
        if (ok && write_fully(fd, days.data(), days.size(), offset, &done) != 0) ok = false;
        offset += static_cast<off_t>(days.size());
        days.clear();
    };
    const std::uint32_t count = table.each([&](const Date& day, double reached) {
        put(days, date_number(day), 4);
        put_double(days, reached);
        if (days.size() >= 4096 * day_size) flush_days();
    });
    // Writes the days left after the last full piece. With none left it adds nothing to the sum.
    flush_days();
    // The head last: a digest cut short before it is no digest.
    head = encode_head(stamps, facts, count, sum.value);
    size_t done = 0;
    if (ok && write_fully(fd, head.data(), head.size(), 0, &done) != 0) ok = false;
    sys.close(fd);
    // A half-written digest is not left lying; without one, readers go to the logs.
    if (!ok) sys.unlink(paths.digest.c_str());
    return ok;
}

DigestState check_log_digest(char drive_letter, std::string_view vehicle_name) {
    const LogPaths paths = paths_of(drive_letter, vehicle_name);
    struct stat st;
    if (::lstat(paths.digest.c_str(), &st) != 0) return DigestState::missing;
    // The logs are read in full here. Code that reads them anyway can feed its own DigestWitness
    // and spare this second pass.
    DigestWitness witness;
    walk_logs(
        paths,
        [&](long k, std::string_view odometer, std::string_view date) { witness.fuel(k, odometer, date); },
        [&](long n, char status, std::string_view odometer, std::string_view codes, std::string_view date) {
            witness.maint(n, status, odometer, codes, date);
        },
        [&](char status, std::string_view end, std::string_view date) { witness.trip(status, end, date); });
    return witness.state(drive_letter, vehicle_name);
}

// Must run before a log's bytes change. Only the first write does the work; later ones find the
// vehicle's entry and return, including writes to its other two logs.
void before_log_write(const RecordFile& file) {
    std::optional<Removed> log = log_of(file);
    if (!log) return;
    for (const Removed& r : removed_digests())
        if (r.path == log->path) return;
    FileSyscalls& sys = file_syscalls();
    if (sys.unlink(log->path.c_str()) == 0) {
        // The digest is gone from the device before the log changes on it.
        const std::string directory = directory_of_path(log->path);
        int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            // Syncing the directory is what makes the removal last, since the name is held there.
            // An interrupted call is repeated; any other failure ends the loop and the write goes
            // ahead.
            while (sys.fdatasync(fd) != 0 && errno == EINTR) {
            }
            ::close(fd);
        }
    } else if (errno != ENOENT) {
        // A digest that was not there is no failure. With any other error the entry below must not
        // be added, as it would let the next write pass with the old digest still in place.
        raise_io_error(errno, true);
    }
    // Added even when there was no digest to remove, so that the log's closing makes one.
    removed_digests().push_back(*log);
}

// To be asked while the log is still open, because it needs the descriptor. The inode it returns
// is what after_log_close compares; nothing comes back for a log that has no entry in the list.
std::optional<std::uint64_t> log_closing(const RecordFile& file) {
    std::optional<Removed> log = log_of(file);
    if (!log) return std::nullopt;
    for (const Removed& r : removed_digests())
        if (r.path == log->path) {
            struct stat st;
            if (file_syscalls().fstat(file.fd, &st) != 0) return std::nullopt;
            return static_cast<std::uint64_t>(st.st_ino);
        }
    return std::nullopt;
}

void after_log_close(const RecordFile& file, std::uint64_t inode) {
    std::optional<Removed> log = log_of(file);
    if (!log) return;
    // The entry goes before the digest is made. Left standing, it would make before_log_write skip
    // the removal of the new digest, and log_closing would answer for the logs that
    // write_log_digest itself opens.
    forget_removed(log->path);
    // Only for the log still under its name: a drive whose directory went away (or came
    // back as another) gets no digest of logs it no longer holds.
    struct stat st;
    // When the name is gone or leads to another inode, the entry stays forgotten and no digest is
    // written.
    if (::stat(file.path.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_ino) != inode) return;
    try {
        write_log_digest(log->drive, log->vehicle);
    } catch (const std::exception&) {
        // Readers read the logs themselves while there is no digest.
    }
}

void remake_log_digests(const std::string& directory) {
    // A copy, because forget_removed erases from the shared list while the loop runs.
    const std::vector<Removed> removed = removed_digests();
    for (const Removed& r : removed) {
        // Directories are compared as text, so the argument must be spelled as directory_of_path
        // gives it; "." and a full path to the same place do not match.
        if (directory_of_path(r.path) != directory) continue;
        forget_removed(r.path);
        // An exception here goes on to the caller, unlike in after_log_close, and the entries not
        // yet reached stay in the list.
        write_log_digest(r.drive, r.vehicle);
    }
}
