#include "program/file_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/file_io.h"
#include "files/home.h"

namespace {

// A directory entry's name: the stem and the extension padded to their widths; listed as
// "STEM    .EXT", twelve columns, a blank between names on a row.
constexpr size_t stem_width = 8, extension_width = 3;
constexpr int listed_width = static_cast<int>(stem_width + 1 + extension_width);

// A name in the 11-character form of a directory entry: the name part padded to 8, the
// extension padded to 3. "*" stands for "?" up to the end of its part.
std::string entry_form(const DosName& name) {
    auto part = [](const std::string& text, size_t width) {
        std::string out;
        for (char c : text) {
            if (c == '*') break;
            out += c;
        }
        bool star = text.find('*') != std::string::npos;
        out.resize(width, star ? '?' : ' ');
        return out;
    };
    return part(name.stem, stem_width) + part(name.extension, extension_width);
}

bool entry_matches(const std::string& pattern, const std::string& entry) {
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != entry[i]) return false;
    return true;
}

}  // namespace

void list_files(Console& console, std::string_view name) {
    std::optional<DosName> pattern = parse_dos_name(name, true);
    if (!pattern) throw TmlError("Bad file number");
    std::string dir = drive_directory(pattern->drive);
    std::string wanted = entry_form(*pattern);

    std::vector<std::string> entries;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) raise_io_error(errno, false);
    while (dirent* item = ::readdir(listing)) {
        std::optional<DosName> found = parse_dos_name(item->d_name);
        if (!found || found->file_name().size() != std::strlen(item->d_name)) continue;
        struct stat st;
        std::string path = dir + "/" + item->d_name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string entry = entry_form(*found);
        if (entry_matches(wanted, entry)) entries.push_back(entry);
    }
    ::closedir(listing);
    if (entries.empty()) throw TmlError("File not found");
    std::sort(entries.begin(), entries.end());

    bool first = true;
    for (const std::string& entry : entries) {
        const std::string stem = entry.substr(0, stem_width), extension = entry.substr(stem_width);
        std::string shown = stem + (extension == "   " ? " " : ".") + extension;
        if (!first) {
            // The columns written so far, the blank and the name would pass the row's end.
            if (console.cursor_column() - 1 + 1 + listed_width > screen_columns)
                console.new_line();
            else
                shown = " " + shown;
        }
        console.write_text(shown);
        first = false;
    }
    console.new_line();
}
