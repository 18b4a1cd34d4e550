// tml, the command a user types: finds (or on first start creates) the suite's home,
// then starts the main menu there.
#pragma once

#include <string>
#include <vector>

struct LauncherOptions {
    enum Action { run, help, version, usage_error } action = run;
    std::string home;   // empty: the default home
    std::string error;  // what was wrong with the command line
};

LauncherOptions parse_launcher_arguments(const std::vector<std::string>& arguments);
std::string launcher_usage();
std::string launcher_version();

// $XDG_DATA_HOME/tml, or ~/.local/share/tml; empty when neither can be found.
std::string default_home();

// Creates the home and whichever of TDRIVE.CTL (drive C), TML.CFG and TML.CTL are missing;
// never touches a file that exists. Leaves the home as the current directory. Returns the
// names of the files it created. Failures are TmlError or SuiteNotice.
std::vector<std::string> prepare_home(const std::string& home);

int run_launcher(int argc, char** argv);
