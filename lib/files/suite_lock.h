// One program of the suite at a time: an exclusive advisory lock on the data drive's
// TML.CTL, taken when the control file is opened and held until the program ends. A
// hand-over passes the locked descriptor to the next program, so no other instance can
// slip in between.
#pragma once

#include <string>

// Takes (or, after a hand-over, adopts) the lock on the file at this path. Another program
// holding it is a SuiteNotice; nothing has been written at that point.
void hold_suite_lock(const std::string& control_path);
// Called just before execv: the locked descriptor survives the exec and is named in the
// environment for the next program.
void pass_suite_lock_on();
void release_suite_lock();
