// Running tml's subcommands in-process, as a shell would start them: the exit status and
// what went to standard output and standard error.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "command.h"

struct CliRun {
    int status = -1;
    std::string out, err;
};

// arguments as after "tml": {"report", "fuel", "--home", dir}; input is its standard input.
inline CliRun run_tml(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::ostringstream out, err;
    std::istringstream in(input);
    CommandIo io{out, err, &in};
    CliRun run;
    size_t at = 0;
    const Subcommand* command = subcommand_of(arguments, &at);
    if (!command) {
        run.status = -2;
        return run;
    }
    std::vector<std::string> rest = arguments;
    rest.erase(rest.begin() + static_cast<long>(at));
    run.status = run_subcommand(command->name, rest, io);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The lines of a text whose lines end LF (or CR LF); the last line end ends no line.
inline std::vector<std::string> text_lines(const std::string& text, bool crlf) {
    std::vector<std::string> lines;
    const std::string end = crlf ? "\r\n" : "\n";
    size_t start = 0;
    while (start < text.size()) {
        size_t at = text.find(end, start);
        if (at == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    return lines;
}
