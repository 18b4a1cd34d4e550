// The rollback journal: a change of several ranges and files is found after any crash
// either wholly as before or wholly as after, byte for byte; a torn or planted journal
// touches nothing it should not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/errors.h"
#include "crash_kills.h"
#include "fault_homes.h"
#include "files/file_syscalls.h"
#include "files/journal.h"
#include "test_support.h"

namespace {

using crash_kills::Death;
using crash_kills::Ended;
using Snapshot = std::map<std::string, std::string>;

// Three files: one changed in two places and lengthened, one created, one cut shorter.
struct ThreeFiles {
    std::string dir;
    explicit ThreeFiles(const std::string& home) : dir(home) {
        write_bytes(dir + "/A.DAT", std::string(300, 'a'));
        write_bytes(dir + "/C.DAT", std::string(200, 'c'));
    }
    void change() const {
        Journal change(dir);
        RecordFile a;
        open_record_file(a, "A.DAT", 100);
        change.keep_record(a, 1);
        a.buffer.assign(100, '1');
        write_record(a, 1);
        change.keep_record(a, 4);
        a.buffer.assign(100, '4');
        write_record(a, 4);
        close_file(a);
        change.keep_file(dir + "/B.DAT");
        write_bytes(dir + "/B.DAT", "new file");
        change.keep_file(dir + "/C.DAT");
        ::truncate((dir + "/C.DAT").c_str(), 50);
        change.commit();
    }
};

// The CRC-32 that closes a journal entry, so that a planted entry passes its checksum and
// only the name check stands in its way.
std::string with_checksum(std::string entry) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : entry) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) entry += static_cast<char>((c >> (8 * i)) & 0xFF);
    return entry;
}

Snapshot after_change_of(const ThreeFiles& files) {
    Snapshot snap;
    std::string a(300, 'a');
    a.replace(0, 100, std::string(100, '1'));
    a += std::string(100, '4');
    snap["A.DAT"] = a;
    snap["B.DAT"] = "new file";
    snap["C.DAT"] = std::string(50, 'c');
    (void)files;
    return snap;
}

// The files that the change is about, and whether the journal is still there.
Snapshot data_files(const std::string& dir) {
    Snapshot all = fault_homes::snapshot(dir);
    Snapshot out;
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "TML.JNL"})
        if (all.count(name)) out[name] = all[name];
    return out;
}

TEST(JournalTest, CommittedChangeStandsAndLeavesNoJournal) {
    TempHome home;
    ThreeFiles files(home.path());
    files.change();
    EXPECT_EQ(data_files(home.path()), after_change_of(files));
    EXPECT_FALSE(recover_journal(home.path()));
}

TEST(JournalTest, ChangeEndedByAnErrorIsPutBackAtOnce) {
    TempHome home;
    ThreeFiles files(home.path());
    Snapshot before = data_files(home.path());
    EXPECT_THROW(
        {
            Journal change(home.path());
            RecordFile a;
            open_record_file(a, "A.DAT", 100);
            change.keep_record(a, 2);
            a.buffer.assign(100, 'X');
            write_record(a, 2);
            change.keep_record(a, 5);  // beyond the end: the file is lengthened
            write_record(a, 5);
            change.keep_file(home.file("B.DAT"));
            write_bytes(home.file("B.DAT"), "half");
            throw TmlError("Disk full");
        },
        TmlError);
    EXPECT_EQ(data_files(home.path()), before);
}

// Kills the change at every changing call in turn (k = 1, 2, ... until it completes), in
// each of the three ways, and starts again: what the next program finds after rolling back
// is exactly the old state or exactly the new one.
TEST(JournalTest, KilledAtEveryWriteLeavesOldOrNewState) {
    for (Death death : {Death::before_call, Death::torn_write, Death::sigkill}) {
        int olds = 0, news = 0;
        for (int k = 1;; ++k) {
            ASSERT_LT(k, 200) << "the change never completed";
            TempHome home;
            ThreeFiles files(home.path());
            Snapshot before = data_files(home.path());
            Ended ended = crash_kills::run_killed_at(k, death, [&] { files.change(); });
            ASSERT_NE(ended, Ended::failed) << "k = " << k;
            recover_journal(home.path());
            Snapshot now = data_files(home.path());
            if (now == before) {
                ++olds;
            } else {
                EXPECT_EQ(now, after_change_of(files)) << "k = " << k << " death " << static_cast<int>(death);
                ++news;
            }
            if (ended == Ended::completed) {
                EXPECT_EQ(now, after_change_of(files));
                break;
            }
        }
        // Both outcomes are reached: the kills fell before and after the moment it stands.
        EXPECT_GT(olds, 4);
        EXPECT_GE(news, 1);
    }
}

// Flushes to the device while the object lives, counted through the file-call seam.
struct CountedFlushes {
    static int& count() {
        static int n = 0;
        return n;
    }
    FileSyscalls saved = file_syscalls();
    CountedFlushes() {
        count() = 0;
        file_syscalls().fdatasync = [](int fd) {
            ++count();
            return ::fdatasync(fd);
        };
    }
    ~CountedFlushes() { file_syscalls() = saved; }
};

long journal_length(const std::string& dir) {
    struct stat st;
    return ::stat((dir + "/TML.JNL").c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// A stretch kept whole (an import's new records, a repair's records) is written record by
// record without another entry or flush; a record only partly inside a kept stretch gets
// one; a rollback puts back the old bytes and the old length either way.
TEST(JournalTest, WritesInsideAKeptStretchAddNoEntryAndStillRollBack) {
    TempHome home;
    write_bytes(home.file("A.DAT"), std::string(300, 'a'));
    write_bytes(home.file("B.DAT"), std::string(300, 'b'));
    const Snapshot before = data_files(home.path());
    {
        Journal change(home.path());
        RecordFile a, b;
        open_record_file(a, "A.DAT", 100);
        open_record_file(b, "B.DAT", 100);
        // Records 2-3 of A and the three beyond its end.
        change.keep(a.path, 100, 500);
        const long kept = journal_length(home.path());
        ASSERT_GT(kept, 200);
        CountedFlushes flushes;
        for (long n = 2; n <= 6; ++n) {
            a.buffer.assign(100, static_cast<char>('0' + n));
            write_record(a, n);
        }
        // Record 8 lies beyond A's length when it was kept: a rollback cuts it off.
        write_record(a, 8);
        EXPECT_EQ(journal_length(home.path()), kept);
        EXPECT_EQ(flushes.count(), 0);
        // Record 1 is outside the stretch, and so is half of B's range kept below.
        write_record(a, 1);
        const long with_record_1 = journal_length(home.path());
        EXPECT_GT(with_record_1, kept + 100);
        change.keep(b.path, 0, 50);
        const long with_b = journal_length(home.path());
        b.buffer.assign(100, 'X');
        write_record(b, 1);
        EXPECT_GT(journal_length(home.path()), with_b + 100);
        EXPECT_EQ(flushes.count(), 3);
        // Not committed: put back.
    }
    EXPECT_EQ(data_files(home.path()), before);
}

// The next program to open the drive finds the journal of a change killed half-way and
// puts the old bytes back before it reads anything.
TEST(JournalTest, OpeningTheDriveRollsBackAChangeLeftHalfDone) {
    int half_done = 0;
    for (int k = 1; k < 200; ++k) {
        TempHome home;
        ThreeFiles files(home.path());
        Snapshot before = data_files(home.path());
        if (crash_kills::run_killed_at(k, Death::before_call, [&] { files.change(); }) == Ended::completed) break;
        Snapshot left = data_files(home.path());
        if (left.erase("TML.JNL") == 0 || left == before) continue;
        ++half_done;
        RecordFile control;
        open_control_file(control, 'C');
        close_file(control);
        EXPECT_EQ(data_files(home.path()), before) << "k = " << k;
    }
    EXPECT_GE(half_done, 2);
}

// A crash while the journal itself was being written: every shorter journal is ignored and
// removed, and the data (not yet touched) stay as they are.
TEST(JournalTest, TornJournalTouchesNothing) {
    TempHome home;
    write_bytes(home.file("A.DAT"), std::string(256, 'a'));
    std::string journal;
    {
        Journal change(home.path());
        change.keep(home.file("A.DAT"), 0, 256);
        change.keep_file(home.file("NEW.DAT"));
        journal = read_bytes(home.file("TML.JNL"));
        change.commit();
    }
    ASSERT_GT(journal.size(), 256u);
    // Every cut inside the first entry: nothing to roll back, not even the new file.
    for (size_t cut = 0; cut < 256; cut += 37) {
        write_bytes(home.file("A.DAT"), std::string(256, 'b'));
        write_bytes(home.file("TML.JNL"), journal.substr(0, cut));
        EXPECT_TRUE(recover_journal(home.path()));
        EXPECT_EQ(read_bytes(home.file("A.DAT")), std::string(256, 'b')) << cut;
        EXPECT_FALSE(file_exists(home.file("TML.JNL")));
    }
    // A flipped byte in the old bytes: the entry is damaged and is not applied.
    std::string damaged = journal;
    damaged[100] ^= 0x01;
    write_bytes(home.file("A.DAT"), std::string(256, 'b'));
    write_bytes(home.file("TML.JNL"), damaged);
    recover_journal(home.path());
    EXPECT_EQ(read_bytes(home.file("A.DAT")), std::string(256, 'b'));
    // The whole journal: the old bytes come back and the created file goes.
    write_bytes(home.file("NEW.DAT"), "created");
    write_bytes(home.file("TML.JNL"), journal);
    recover_journal(home.path());
    EXPECT_EQ(read_bytes(home.file("A.DAT")), std::string(256, 'a'));
    EXPECT_FALSE(file_exists(home.file("NEW.DAT")));
}

// A journal naming a file outside its directory (a planted one) is refused entry by entry:
// nothing outside the drive is written or removed.
TEST(JournalTest, PlantedJournalReachesNothingOutsideTheDrive) {
    TempHome home;
    std::filesystem::create_directory(home.file("SUB"));
    write_bytes(home.file("SUB/VICTIM.TXT"), "keep me");
    write_bytes(home.file("A.DAT"), "aaaa");
    std::string journal;
    {
        Journal change(home.path());
        change.keep_file(home.file("ZZZZZZZZ.ZZZ"));
        journal = read_bytes(home.file("TML.JNL"));
        change.commit();
    }
    ASSERT_EQ(with_checksum(journal.substr(0, journal.size() - 4)), journal);
    // The same entry, checksum and all, naming a file elsewhere: it is no valid entry.
    for (const std::string& name : {std::string("SUB/VICTIM.TXT"), std::string("../ESCAPE.TXT"),
                                    std::string("C:VICTIM.TXT")}) {
        std::string planted = journal.substr(0, journal.size() - 4);
        planted.replace(6, 12, name);
        planted[4] = static_cast<char>(name.size());
        planted = with_checksum(planted);
        write_bytes(home.file("TML.JNL"), planted);
        recover_journal(home.path());
        EXPECT_EQ(read_bytes(home.file("SUB/VICTIM.TXT")), "keep me") << name;
        EXPECT_EQ(read_bytes(home.file("A.DAT")), "aaaa");
    }
    // Keeping a file of another directory is refused before anything is written.
    Journal change(home.path());
    EXPECT_THROW(change.keep_file(home.file("SUB/VICTIM.TXT")), TmlError);
    EXPECT_FALSE(file_exists(home.file("TML.JNL")));
}

// An entry as the journal writes one, checksum and all, for journals planted whole.
std::string planted_entry(const std::string& name, bool existed, std::uint64_t old_length, std::uint64_t offset,
                          const std::string& bytes) {
    auto number = [](std::uint64_t value, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    return with_checksum("TJE1" + number(name.size(), 2) + name + (existed ? '\1' : '\0') + number(old_length, 8) +
                         number(offset, 8) + number(bytes.size(), 8) + bytes);
}

// Journals no change of the suite writes: each stops the start with a message that names
// TML.JNL and says why and what to do; nothing is written through it, and it stays.
TEST(JournalTest, HostileJournalsAreRefusedByName) {
    struct Case {
        const char* what;
        std::function<void(TempHome&)> plant;
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO", [](TempHome& h) { ASSERT_EQ(::mkfifo(h.file("TML.JNL").c_str(), 0600), 0); }, "it is a FIFO"},
        {"a link to a file",
         [](TempHome& h) { std::filesystem::create_symlink(h.file("OUTSIDE/VICTIM.TXT"), h.file("TML.JNL")); },
         "it is a symbolic link"},
        {"a link to /dev/zero", [](TempHome& h) { std::filesystem::create_symlink("/dev/zero", h.file("TML.JNL")); },
         "it is a symbolic link"},
        {"a directory", [](TempHome& h) { std::filesystem::create_directory(h.file("TML.JNL")); }, "it is a directory"},
        {"a sparse 8 GB file",
         [](TempHome& h) {
             write_bytes(h.file("TML.JNL"), "");
             ASSERT_EQ(::truncate(h.file("TML.JNL").c_str(), off_t{8} << 30), 0);
         },
         "it is 8589934592 bytes, larger than"},
        {"an entry naming a hard link to a file outside",
         [](TempHome& h) {
             std::filesystem::create_hard_link(h.file("OUTSIDE/VICTIM.TXT"), h.file("LINK.DAT"));
             write_bytes(h.file("TML.JNL"), planted_entry("LINK.DAT", true, 7, 0, "changed"));
         },
         "LINK.DAT, which has 2 names"},
        {"an entry at offset 2^62",
         [](TempHome& h) {
             write_bytes(h.file("TML.JNL"), planted_entry("A.DAT", true, 4, std::uint64_t{1} << 62, "x"));
         },
         "A.DAT holds bytes at offset 4611686018427387904"},
        {"an old length of 1 TB",
         [](TempHome& h) {
             write_bytes(h.file("TML.JNL"), planted_entry("A.DAT", true, std::uint64_t{1} << 40, 0, "bbbb"));
         },
         "give A.DAT a length of 1099511627776 bytes"},
    };
    for (const Case& c : cases) {
        TempHome home;
        std::filesystem::create_directory(home.file("OUTSIDE"));
        write_bytes(home.file("OUTSIDE/VICTIM.TXT"), "keep me");
        write_bytes(home.file("A.DAT"), "aaaa");
        c.plant(home);
        // The journal itself is looked at by its kind and length: the sparse one is not read.
        auto others = [&] {
            Snapshot all;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
                if (entry.path().filename() != "TML.JNL" && entry.is_regular_file() && !entry.is_symlink())
                    all[entry.path().string()] = read_bytes(entry.path().string());
            struct stat st;
            ::lstat(home.file("TML.JNL").c_str(), &st);
            all["TML.JNL"] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size);
            return all;
        };
        Snapshot before = others();
        try {
            recover_journal(home.path());
            ADD_FAILURE() << c.what << ": put back";
        } catch (const SuiteNotice& notice) {
            std::string message = notice.what();
            EXPECT_EQ(message.rfind("TML.JNL in " + home.path() + " is not put back: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find("Move TML.JNL out of"), std::string::npos) << c.what;
        }
        EXPECT_EQ(read_bytes(home.file("OUTSIDE/VICTIM.TXT")), "keep me") << c.what;
        EXPECT_EQ(read_bytes(home.file("A.DAT")), "aaaa") << c.what;
        EXPECT_EQ(std::filesystem::file_size(home.file("A.DAT")), 4u) << c.what;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(home.file("TML.JNL")))) << c.what;
        EXPECT_EQ(others(), before) << c.what;
    }
}

// A power cut during a rollback leaves the files at their first lengths with the journal
// still there: a second rollback of every journal entry beyond those lengths is sound.
TEST(JournalTest, SecondRollbackAfterTheFilesAreCutBackIsAccepted) {
    TempHome home;
    write_bytes(home.file("A.DAT"), std::string(100, 'a'));
    std::string journal;
    {
        Journal change(home.path());
        RecordFile a;
        open_record_file(a, "A.DAT", 100);
        for (long n : {2L, 3L, 1L}) {
            change.keep_record(a, n);
            a.buffer.assign(100, static_cast<char>('0' + n));
            write_record(a, n);
        }
        close_file(a);
        journal = read_bytes(home.file("TML.JNL"));
        change.commit();
    }
    // The first rollback cut A.DAT back and put record 1 back, then the power went.
    write_bytes(home.file("A.DAT"), std::string(100, 'a'));
    write_bytes(home.file("TML.JNL"), journal);
    EXPECT_TRUE(recover_journal(home.path()));
    EXPECT_EQ(read_bytes(home.file("A.DAT")), std::string(100, 'a'));
    EXPECT_FALSE(file_exists(home.file("TML.JNL")));
}

// A full disk while the journal is written: the change fails with the suite's message and
// the data are as before.
TEST(JournalTest, DiskFullWritingTheJournalLeavesTheDataAsBefore) {
    TempHome home;
    ThreeFiles files(home.path());
    Snapshot before = data_files(home.path());
    static int writes;
    writes = 0;
    FileSyscalls calls = real_file_syscalls();
    calls.pwrite = [](int fd, const void* buffer, size_t count, off_t offset) -> ssize_t {
        if (++writes == 4) {
            errno = ENOSPC;
            return -1;
        }
        return ::pwrite(fd, buffer, count, offset);
    };
    {
        ScopedFileSyscalls disk(calls);
        try {
            files.change();
            FAIL() << "the change went through a full disk";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Disk full");
        }
    }
    EXPECT_EQ(data_files(home.path()), before);
}

}  // namespace
