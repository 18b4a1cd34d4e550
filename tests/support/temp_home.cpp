/*
 * Gives a test a throwaway home directory and small helpers for the bytes and names of files. The
 * constructor makes the new directory current before it builds the Home, because the
 * configuration's drive C is "." and the directory passed along with it is the current one. The
 * destructor works backwards: record files closed, the previous directory restored, then the tree
 * removed.
 */
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/errors.h"
#include "files/control_files.h"
#include "files/record_file.h"
#include "test_support.h"

TempHome::TempHome(bool with_control_file) {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/tml-test-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    previous_dir_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
    const std::string config = "C = .\nprinter = PRINTER.TXT\n";
    write_bytes(file("TML.CFG"), config);
    in_use_ = std::make_unique<Home>(parse_suite_config(config, std::filesystem::current_path().string()));
    std::string drive(128, '\0');
    drive[0] = 1;
    drive[1] = 0;
    drive[2] = ' ';
    drive[3] = ' ';
    drive[4] = 'C';
    write_bytes(file("TDRIVE.CTL"), drive);
    if (with_control_file) {
        RecordFile control;
        open_control_file(control, 'C');
        close_file(control);
    }
}

TempHome::~TempHome() {
    close_all_files();
    // With an error_code the filesystem calls report a failure instead of throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::current_path(previous_dir_, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempHome::write_config(const std::string& text) {
    write_bytes(file("TML.CFG"), text);
    configure(read_suite_config());
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::string error_of_open(const std::string& name) {
    try {
        RecordFile file;
        open_record_file(file, name, 128);
        close_file(file);
    } catch (const TmlError& e) {
        return e.what();
    }
    return "opened";
}

std::string read_to_end(int fd) {
    std::string bytes;
    char chunk[4096];
    // read gives 0 at the end and -1 on an error. Both stop the loop, so bytes that came before an
    // error are still returned.
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}
