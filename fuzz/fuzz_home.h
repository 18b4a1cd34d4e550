// What the file-reader fuzz targets share: a temporary home (TML.CFG mapping drive C to
// it) made the current directory for the run, whole-file reads and writes in it, and a
// check that stops the run with the broken property named.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/record_file.h"

inline std::string& fuzz_home_dir() {
    static std::string dir;
    return dir;
}

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(fuzz_home_dir() + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(fuzz_home_dir() + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "check failed: %s\n", what);
        abort();
    }
}

// Called once from LLVMFuzzerInitialize; the home is removed when the run ends.
inline void make_fuzz_home() {
    char templ[] = "/tmp/tml-fuzz-XXXXXX";
    if (!mkdtemp(templ)) abort();
    fuzz_home_dir() = templ;
    if (chdir(templ) != 0) abort();
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fuzz_home_dir(), ec);
    });
    write_file("TML.CFG", "C = .\n");
    // In use for the whole run.
    static Home home(parse_suite_config("C = .\n", templ));
}
