// The rollback journal: a change that writes more than one record or more than one file
// (a vehicle and its nine files, a fill-up changed together with the miles per gallon it
// moves, an import) is all-or-nothing, whatever moment the program is killed or the disk
// fails at.
//
// Before the change writes a byte range or creates a file, the range's old bytes, the
// file's old length (or that it did not exist) go to the journal file TML.JNL beside the
// data, and the journal is flushed to the device, its directory too when it was just
// created. Then the change writes. commit() flushes every file it touched and removes the
// journal: from that moment the change stands. A change that ends without commit() (an
// exception on its way to the user) is put back at once. A program killed in between leaves
// the journal behind, and the next program to open the drive puts the old bytes back
// (recover_journal, called under the suite lock before anything else is read).
//
// Each entry of the journal carries its own checksum: an entry torn by a crash while it was
// being written is left out, which is right, because its range had not been touched yet.
// The journal names files only by their bare DOS name inside its own directory, so a
// journal planted by someone else can reach nothing outside the drive's records; it
// writes old bytes back only into regular files of one name (a hard link would carry them
// outside), never beyond a file's old length. A journal that no change of the suite could
// have written (not a regular file, larger than the drive's files could make it, an entry
// that would grow a file past its length now plus the bytes kept of it) is not put back,
// and neither is one that fails half-way: either stops the program with a notice naming
// TML.JNL and saying what to do, and the journal stays.
//
//     Journal change(data_directory_of(control));
//     change.keep_record(control, slot);            // or: keep(path, offset, length)
//     write_record(control, slot);
//     change.keep_file(log_path);                   // the whole file, or that it is absent
//     ... create and write the log ...
//     change.commit();
//
// While a Journal lives it is the current one (one at a time); journal_before_write and
// journal_before_create keep a range through it for code that writes without knowing of
// the change.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct RecordFile;

constexpr const char* journal_file_name = "TML.JNL";

class Journal {
public:
    // Nothing is written until the first keep. A journal left in the directory by a
    // program that was killed is rolled back first.
    explicit Journal(std::string directory);
    // Not committed: the old bytes go back now. A failure of that is not raised (an
    // exception is already on its way); the journal stays for the next start.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Before length bytes at offset of the file at path are written (or the file is
    // created or lengthened). The file must lie in the journal's directory. A range whose
    // old bytes are all kept already (by one or more earlier keeps, or because they lie
    // beyond the file's length when it was first kept, where a rollback cuts it) costs
    // nothing: no read, no entry, no flush. So an import or a repair keeps its whole
    // range once, and the writes of its records inside it go straight to the file.
    void keep(const std::string& path, off_t offset, size_t length);
    // Before the whole file is written anew or created.
    void keep_file(const std::string& path);
    // Record n (from 1) of an open record file.
    void keep_record(const RecordFile& file, long n);
    // The change stands: every file touched is flushed, then the journal is removed.
    void commit();

    const std::string& directory() const { return directory_; }

    struct Entry {
        std::string name;       // bare file name in the directory
        bool existed = false;   // the file was there when the entry was made
        off_t old_length = 0;   // its length then
        off_t offset = 0;
        std::string bytes;      // the old bytes from offset (only those below old_length)
    };

private:
    // What the entries of one file hold, for telling quickly whether a range is kept.
    struct Kept {
        bool existed = false;       // as its first entry found it
        off_t first_length = 0;     // its length at the first entry: a rollback cuts it there
        std::map<off_t, off_t> ranges;  // start -> end of the old bytes kept, merged
        bool covers(off_t offset, size_t length) const;
        void add(off_t offset, size_t length);
    };
    void append(Entry entry);
    void roll_back();
    std::string directory_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    int fd_ = -1;               // the journal file, once the first entry is written
    off_t written_ = 0;
    std::vector<Entry> entries_;
    std::map<std::string, Kept> kept_;  // by file name
    bool done_ = false;
};

// Rolls back a journal left in the directory, if there is one: true when one was found.
// A journal without a single whole entry is removed (nothing had been touched). A journal
// refused, or a failure to put the bytes back, is a SuiteNotice naming TML.JNL; the
// journal stays.
bool recover_journal(const std::string& directory);

// The directory a record file lies in ("." for the current one).
std::string data_directory_of(const RecordFile& file);
std::string directory_of_path(const std::string& path);

// Keep a range (or a file about to be created) through the current journal, when there is
// one and the file lies in its directory; nothing otherwise.
void journal_before_write(const std::string& path, off_t offset, size_t length);
// Whether a change is under way in this program (a Journal lives).
bool journal_in_progress();
void journal_before_create(const std::string& path);
