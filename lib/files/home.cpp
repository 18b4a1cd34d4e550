#include "files/home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/dates.h"
#include "core/errors.h"
#include "files/file_io.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters a DOS name may hold. Control bytes, the path separators and the characters
// DOS reserves are refused; so are bytes from 128 up, which would make file names that
// are not text on this machine. The wildcards are allowed only in a listing's pattern.
bool is_name_char(char ch, bool wildcards) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127) return false;
    if (c == '*' || c == '?') return wildcards;
    return std::strchr("\"+,/:;<=>[\\]|.", c) == nullptr;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whichever Home lives last; each one keeps the one it stands in for.
Home* home_in_use = nullptr;

// ---- TML.CFG ----

std::string trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string absolute_in(const std::string& home, const std::string& dir) {
    std::filesystem::path path = dir;
    if (path.is_relative()) path = std::filesystem::path(home) / path;
    std::string normal = path.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// TML.CFG is a few lines; a larger one is no configuration of the suite.
constexpr size_t config_limit = 64 * 1024;

}  // namespace

SuiteConfig default_suite_config(const std::string& home) {
    SuiteConfig config;
    config.home = home;
    config.drive_dirs['C' - 'A'] = home;
    return config;
}

SuiteConfig read_suite_config() {
    std::string home = std::filesystem::current_path().string();
    // Never through a link, never waiting on a FIFO or a terminal put in its place.
    int fd = ::open("TML.CFG", O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) raise_io_error(errno, false);
        return default_suite_config(home);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw TmlError("Bad file number");
    }
    std::optional<std::string> text = read_small_file(fd, config_limit);
    if (!text)
        throw SuiteNotice("TML.CFG in " + home + " is larger than 64 KiB: it is not the suite's configuration.\n"
                          "Move it away and start \"tml\", which writes a new one.");
    // An empty TML.CFG (a first start cut short on a full disk) says nothing: the home is
    // drive C, as without one. tml writes its text again.
    if (text->empty()) return default_suite_config(home);
    return parse_suite_config(*text, home);
}

// ---- DOS names and drives ----

std::optional<DosName> parse_dos_name(std::string_view text, bool wildcards) {
    DosName name;
    if (text.size() >= 2 && text[1] == ':') {
        if (!is_letter(text[0])) return std::nullopt;
        name.drive = upper(text[0]);
        text.remove_prefix(2);
    }
    size_t point = text.find('.');
    std::string_view stem = text.substr(0, point);
    std::string_view extension = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // A name built from a blank-padded 8-byte field names the same file as the trimmed one.
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    if (stem.empty() || stem.size() > 8 || extension.size() > 3) return std::nullopt;
    for (char c : stem) {
        if (!is_name_char(c, wildcards)) return std::nullopt;
        name.stem += upper(c);
    }
    for (char c : extension) {
        if (!is_name_char(c, wildcards)) return std::nullopt;
        name.extension += upper(c);
    }
    return name;
}

std::string drive_directory(const SuiteConfig& config, char drive) {
    if (drive == 0) return ".";
    const std::string& dir = config.drive_dirs[drive - 'A'];
    if (dir.empty() || !is_directory(dir)) throw TmlError("Disk not Ready");
    return dir;
}

// A name without a drive needs no configuration: it lies in the current directory.
std::string drive_directory(char drive) {
    if (drive == 0) return ".";
    return drive_directory(Home::current().config(), drive);
}

bool valid_dos_name(std::string_view dos_name) { return parse_dos_name(dos_name).has_value(); }

std::string resolve_dos_name(const SuiteConfig& config, std::string_view dos_name) {
    std::optional<DosName> name = parse_dos_name(dos_name);
    if (!name) throw TmlError("Bad file number");
    if (name->drive == 0) return name->file_name();
    return drive_directory(config, name->drive) + "/" + name->file_name();
}

std::string resolve_dos_name(std::string_view dos_name) {
    std::optional<DosName> name = parse_dos_name(dos_name);
    if (!name) throw TmlError("Bad file number");
    if (name->drive == 0) return name->file_name();
    return drive_directory(Home::current().config(), name->drive) + "/" + name->file_name();
}

SuiteConfig parse_suite_config(std::string_view text, const std::string& home) {
    SuiteConfig config;
    config.home = home;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // "#" starts a comment at the start of a line or after a blank, so that a
        // directory or a printer command may still hold a "#" inside a word.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line = line.substr(0, i);
                break;
            }
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key = trim(line.substr(0, equals));
        std::string value = trim(line.substr(equals + 1));
        if (value.empty()) continue;
        std::transform(key.begin(), key.end(), key.begin(), upper);
        if (key.size() == 1 && is_letter(key[0]))
            config.drive_dirs[key[0] - 'A'] = absolute_in(home, value);
        else if (key == "PRINTER")
            config.printer = value;
        else if (key == "CURRENCY") {
            if (std::optional<Currency> currency = currency_named(value)) config.currency = *currency;
        } else if (key == "DATES") {
            std::string word = value;
            for (char& c : word)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (std::optional<DateOrder> order = date_order_named(word)) config.date_order = *order;
        }
    }
    return config;
}

// ---- The home in use ----

namespace {

// The home in use writes its dates and amounts its own way on every screen and paper.
void write_as(const Home* home) {
    set_home_date_order(home ? home->config().date_order : DateOrder::mdy);
    set_home_currency(home ? home->config().currency : Currency::dollar);
}

}  // namespace

Home::Home(SuiteConfig config) : config_(std::move(config)), outer_(home_in_use) {
    home_in_use = this;
    write_as(this);
}

Home::~Home() {
    // The last one made ends first; one that ends out of turn is taken out of the chain.
    Home** link = &home_in_use;
    while (*link && *link != this) link = &(*link)->outer_;
    if (*link) *link = outer_;
    write_as(home_in_use);
}

void Home::reconfigure(SuiteConfig config) {
    config_ = std::move(config);
    if (home_in_use == this) write_as(this);
}

const Home& Home::current() {
    if (!home_in_use) throw std::logic_error("no Home is in use to resolve a drive letter in");
    return *home_in_use;
}

// ---- The home's date order and currency in TML.CFG ----

namespace {

// The text with every line of the key (upper case) taken out, every other line as it was,
// and the given line (if any) added at the end.
std::string config_text_with_line(std::string_view text, const char* key_wanted, const std::string& added) {
    std::string out;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        size_t equals = line.find('=');
        std::string key = equals == std::string_view::npos ? std::string() : trim(line.substr(0, equals));
        std::transform(key.begin(), key.end(), key.begin(), upper);
        if (key == key_wanted) continue;
        out.append(line);
        out += '\n';
    }
    return out + added;
}

}  // namespace

std::string config_text_with_dates(std::string_view text, DateOrder order) {
    return config_text_with_line(
        text, "DATES",
        order == DateOrder::mdy
            ? std::string()
            : std::string("dates = ") + date_order_word(order) + "    # day-first (dmy) or year-first (ymd) dates\n");
}

std::string config_text_with_currency(std::string_view text, Currency currency) {
    // The words are ASCII, so that the file reads the same in any editor's code page.
    const char* word = currency == Currency::pound ? "GBP" : currency == Currency::none ? "none"
                       : currency == Currency::euro ? "EUR" : nullptr;
    return config_text_with_line(
        text, "CURRENCY",
        word ? std::string("currency = ") + word + "    # $ (the default), GBP, none or EUR\n" : std::string());
}

void write_config_settings(std::optional<DateOrder> order, std::optional<Currency> currency) {
    std::string text;
    int fd = open_file("TML.CFG", O_RDONLY);
    if (fd >= 0) {
        char chunk[4096];
        for (;;) {
            ssize_t n = read_range(fd, chunk, sizeof chunk, static_cast<off_t>(text.size()));
            if (n <= 0) break;
            text.append(chunk, static_cast<size_t>(n));
            if (text.size() > config_limit) break;
        }
        ::close(fd);
    } else if (errno != ENOENT) {
        raise_io_error(errno, false);
    }
    std::string changed = text;
    if (order) changed = config_text_with_dates(changed, *order);
    if (currency) changed = config_text_with_currency(changed, *currency);
    if (changed == text) return;
    const char* fresh = "TML.CFG.new";
    int out = open_output_file(fresh, O_WRONLY | O_CREAT | O_TRUNC);
    if (out < 0) raise_io_error(errno, true);
    write_range(out, changed.data(), changed.size(), 0);
    sync_and_close(out);
    if (::rename(fresh, "TML.CFG") != 0) raise_io_error(errno, true);
}
