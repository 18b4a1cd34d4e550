// What is wrong in a home's files, by file and record: lengths, record numbers against
// positions, numbers and dates that do not read, odometers that do not rise, stored MPG
// that differs from the fuel log's rule, vehicles whose files are missing. Some of it can
// be mended without guessing: the MPG, a control file cut short (its missing records in
// their first state; opening the drive completes one already, so this is met only when
// that opening left it short), a maintenance log that lost its placeholder.
#pragma once

#include <string>
#include <vector>

#include "files/record_file.h"

struct Finding {
    std::string file;   // the file's name on the data drive ("VAN-2.GAS")
    long record = 0;    // 0: the file as a whole
    std::string what;
    bool mendable = false;
};

// A mend of a finding: the bytes a record gets (or, for a file cut short, the records
// that follow its end).
struct Mend {
    std::string file;
    long record = 0;          // from 1
    int record_length = 128;
    std::string bytes;        // the whole new record(s), record_length each
    std::string what;         // said to the user: "MPG 25 (was 30)"
};

struct HomeCheck {
    std::vector<Finding> findings;
    std::vector<Mend> mends;
    // Vehicles whose digest of the logs ("<vehicle>.HST") says other than the logs do,
    // though it names them as they are: made again from the logs by a repair. (A digest
    // missing or made from logs since changed is no fault: the logs are read instead.)
    std::vector<std::string> wrong_digests;
};

// Reads the control file (open, under the lock) and every file of its active vehicles on
// the drive.
HomeCheck check_home(RecordFile& control, char drive);

// Writes the mends as one journalled change.
void apply_mends(const std::vector<Mend>& mends, char drive);
