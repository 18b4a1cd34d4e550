// The rollback journal: a change of several ranges and files is found after any crash
// either wholly as before or wholly as after, byte for byte; a torn or planted journal
// touches nothing it should not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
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

// A journal file that is a link or a FIFO is not followed or read.
TEST(JournalTest, JournalThatIsNoRegularFileIsRefused) {
    TempHome home;
    ASSERT_EQ(::mkfifo(home.file("TML.JNL").c_str(), 0600), 0);
    EXPECT_THROW(recover_journal(home.path()), TmlError);
    std::filesystem::remove(home.file("TML.JNL"));
    write_bytes(home.file("OTHER"), "x");
    std::filesystem::create_symlink(home.file("OTHER"), home.file("TML.JNL"));
    EXPECT_THROW(recover_journal(home.path()), TmlError);
    EXPECT_EQ(read_bytes(home.file("OTHER")), "x");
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
