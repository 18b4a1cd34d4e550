/*
 * Keeps each vehicle's units as lines of one small text file. Reading loads the whole text and
 * searches it; setting loads it, rebuilds it without the vehicle's old lines and writes it back
 * over the same file. The two text functions touch no file, and both go through parse_line, so the
 * lines a search matches are the ones a change replaces. The journal is told of a change before
 * the file is opened for writing.
 */
#include "files/vehicle_units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/errors.h"
#include "files/file_io.h"
#include "files/file_syscalls.h"
#include "files/home.h"
#include "files/journal.h"

namespace {

// The file is a line for each of at most 20 vehicles; a larger one is no file of the suite.
constexpr size_t units_file_limit = 64 * 1024;

// Taking off "\r" lets a file with CR LF line ends read the same. A text of blanks alone returns
// early, since substr would throw on npos.
std::string trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct UnitsLine {
    std::string name;   // upper case, no blanks
    std::string value;  // the word after "="
};

// The vehicle's name and units of a line; nothing for a comment or a blank line.
std::optional<UnitsLine> parse_line(std::string_view line) {
    // The comment is cut before "=" is looked for, so "# VAN-2 = uk" gives nothing and "VAN-2 = uk
    // # old" gives "uk".
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    UnitsLine parsed{upper(trimmed(line.substr(0, equals))), trimmed(line.substr(equals + 1))};
    // Without this, a line such as "= uk" would match a blank vehicle name.
    if (parsed.name.empty()) return std::nullopt;
    return parsed;
}

std::string units_path(char drive) { return resolve_dos_name(std::string(1, drive) + ":" + units_file_name); }

// The file's text; empty when it is not there.
std::string read_units_file(const std::string& path) {
    int fd = open_file(path, O_RDONLY);
    if (fd < 0) {
        // A missing file reads as empty text, which makes every vehicle a US one; other errors are
        // raised.
        if (errno == ENOENT) return {};
        raise_io_error(errno, false);
    }
    std::optional<std::string> text = read_small_file(fd, units_file_limit);
    if (!text)
        throw SuiteNotice(std::string(units_file_name) + " is larger than 64 KiB: it is not the suite's file of " +
                          "vehicle units.\nMove it away; the vehicles are then US vehicles.");
    return *text;
}

}  // namespace

// The search runs to the end, so the last of several lines for a vehicle wins. An unknown unit on
// one of its lines throws even if a later line is good, while other vehicles' lines are not
// checked. Comment and blank lines are counted too, so the number in the notice is the one an
// editor shows.
Units units_in_file(std::string_view text, std::string_view vehicle_name) {
    const std::string key = upper(trimmed(vehicle_name));
    Units units = Units::us;
    int line_number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++line_number;
        std::optional<UnitsLine> parsed = parse_line(line);
        if (!parsed || parsed->name != key) continue;
        std::optional<Units> named = parse_units(parsed->value);
        if (!named)
            throw SuiteNotice(std::string(units_file_name) + " line " + std::to_string(line_number) + ": \"" +
                              parsed->value + "\" is not a unit of the suite.\nWrite one of us, uk, metric, " +
                              "metric-kml, electric, electric-metric.");
        units = *named;
    }
    return units;
}

// All lines of the vehicle go, with any comment on them, and the new one is added at the end.
// Their values are not checked, so a line that units_in_file refuses can be replaced this way.
// Each kept line gets its own line end, or a last line without one would run into the new line.
std::string units_file_with(std::string_view text, std::string_view vehicle_name, Units units) {
    const std::string key = upper(trimmed(vehicle_name));
    std::string out;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::optional<UnitsLine> parsed = parse_line(line);
        if (parsed && parsed->name == key) continue;
        out.append(line);
        out += '\n';
    }
    if (units != Units::us) out += key + " = " + units_info(units).setting + "\n";
    return out;
}

Units vehicle_units(char drive, std::string_view vehicle_name) {
    return units_in_file(read_units_file(units_path(drive)), vehicle_name);
}

void set_vehicle_units(char drive, std::string_view vehicle_name, Units units) {
    const std::string path = units_path(drive);
    const std::string old_text = read_units_file(path);
    struct stat st;
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (!exists && units == Units::us) return;
    std::string text = old_text;
    if (!exists) text = "# The units of each vehicle: us, uk, metric, metric-kml, electric or electric-metric.\n";
    text = units_file_with(text, vehicle_name, units);
    if (exists && text == old_text) return;
    journal_before_create(path);
    // The range is the longer of the two texts: when 90 bytes become 60, the write changes 0-59
    // and the cut below removes 60-89.
    journal_before_write(path, 0, std::max(text.size(), old_text.size()));
    int fd = open_output_file(path, O_WRONLY | O_CREAT);
    if (fd < 0) raise_io_error(errno, true);
    write_range(fd, text.data(), text.size(), 0);
    // Without the cut, the tail of a longer old text would stay behind the new one and be read as
    // further lines.
    if (file_syscalls().ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
        // The error is kept before close, which may set errno itself.
        int err = errno;
        ::close(fd);
        raise_io_error(err, true);
    }
    sync_and_close(fd);
}
