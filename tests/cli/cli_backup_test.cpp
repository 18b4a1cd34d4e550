// tml backup: the home's files in a .tar.gz that tar itself unpacks to the same bytes,
// taken under the suite's lock; the tar format written and read back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "cli_support.h"
#include "exchange/tar_archive.h"
#include "fault_homes.h"
#include "files/suite_lock.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

std::string home_name(const TempHome& home) { return std::filesystem::path(home.path()).filename().string(); }

// A directory outside the home for the archives, removed with everything in it.
struct OutsideDir {
    std::string path;
    OutsideDir() {
        char name[] = "/tmp/tml-outside-XXXXXX";
        path = mkdtemp(name);
    }
    ~OutsideDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

TEST(BackupCommand, TheArchiveUnpacksWithTarToTheHomesFiles) {
    TempHome home;
    OutsideDir outside;
    write_vehicle("VAN-2");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    std::string archive = outside.file("out.tar.gz");
    CliRun run = run_tml({"backup", "--home", home.path(), "-o", archive});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("read back and checked"), std::string::npos) << run.out;

    std::string unpacked = home.file("unpacked");
    std::filesystem::create_directory(unpacked);
    std::string command = "/usr/bin/tar xzf '" + archive + "' -C '" + unpacked + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string restored = unpacked + "/" + home_name(home);
    for (const char* name : {"TDRIVE.CTL", "TML.CFG", "TML.CTL", "VAN-2.GAS", "VAN-2.MNT"})
        EXPECT_EQ(read_bytes(restored + "/" + name), read_bytes(home.file(name))) << name;
    // Nothing else: not the archive itself, nor anything from outside the home.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(restored)) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 5u);
}

// The files pass through the archive a piece at a time: a log longer than several pieces
// and not a whole number of blocks comes out as the archive made whole in memory has it,
// byte for byte.
TEST(BackupCommand, TheStreamedArchiveIsTheArchiveOfTheFilesByteForByte) {
    TempHome home;
    OutsideDir outside;
    std::string log;
    for (int i = 0; i < 200'001; ++i) log += static_cast<char>((i * 7919) % 251);
    write_bytes(home.file("BIG.GAS"), log);
    std::string archive = outside.file("out.tar.gz");
    CliRun run = run_tml({"backup", "--home", home.path(), "-o", archive});
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<TarMember> members;
    for (const char* name : {"BIG.GAS", "TDRIVE.CTL", "TML.CFG", "TML.CTL"}) {
        struct stat st;
        ASSERT_EQ(::stat(home.file(name).c_str(), &st), 0) << name;
        members.push_back({home_name(home) + "/" + name, read_bytes(home.file(name)), st.st_mtime, st.st_mode & 0777});
    }
    std::string tar = outside.file("out.tar");
    std::string command = "/usr/bin/gzip -dc '" + archive + "' > '" + tar + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(read_bytes(tar) == tar_archive(members));
}

// Today as YYYY-MM-DD by the machine's clock, as the archive's name gives it.
std::string local_iso_date() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

TEST(BackupCommand, DefaultsToADatedNameInTheCurrentDirectory) {
    TempHome home;
    OutsideDir outside;
    ASSERT_EQ(chdir(outside.path.c_str()), 0);
    // The archive is dated the day the backup runs: the day before it started or, past
    // midnight, the day after it ended.
    std::string before = local_iso_date();
    CliRun run = run_tml({"backup", "--home", home.path()});
    std::string after = local_iso_date();
    ASSERT_EQ(chdir(home.path().c_str()), 0);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(file_exists(outside.file("tml-backup-" + before + ".tar.gz")) ||
                file_exists(outside.file("tml-backup-" + after + ".tar.gz")))
        << run.out;
    // An archive of an earlier backup lying in the home is left out of the new one, and
    // said so.
    write_bytes(home.file("tml-backup-2020-01-01.tar.gz"), "old archive");
    std::string second = outside.file("second.tar.gz");
    CliRun again = run_tml({"backup", "--home", home.path(), "-o", second});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("left out " + home.file("tml-backup-2020-01-01.tar.gz") + ": an archive of a backup"),
              std::string::npos)
        << again.err;
    std::string listing = outside.file("listing.txt");
    ASSERT_EQ(std::system(("/usr/bin/tar tzf '" + second + "' > '" + listing + "'").c_str()), 0);
    EXPECT_EQ(read_bytes(listing).find("tml-backup-"), std::string::npos) << read_bytes(listing);
}

// Targets that are not an archive to replace: inside the home (where a name can be a
// record file), or there already as something else than a regular file. Each is refused
// with its path, and nothing is written or replaced.
TEST(BackupCommand, TargetsInsideTheHomeOrOfAnotherKindAreRefused) {
    TempHome home;
    OutsideDir outside;
    write_vehicle("VAN-2");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    std::filesystem::create_directory(home.file("SUB"));
    ASSERT_EQ(::mkfifo(outside.file("fifo").c_str(), 0600), 0);
    write_bytes(outside.file("real.tar.gz"), "the user's file");
    std::filesystem::create_symlink(outside.file("real.tar.gz"), outside.file("link.tar.gz"));
    std::filesystem::create_directory(outside.file("dir.tar.gz"));
    // A device node like /dev/full, made where the test may make one.
    bool device = ::mknod(outside.file("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    struct Case {
        std::string target;
        std::string says;
    };
    std::vector<Case> cases = {
        {"VAN-2.GAS", home.file("VAN-2.GAS") + ": inside " + home.path()},
        {home.file("SUB/x.tar.gz"), home.file("SUB/x.tar.gz") + ": inside " + home.path()},
        {outside.file("fifo"), outside.file("fifo") + ": Bad file number: it is a FIFO"},
        {outside.file("link.tar.gz"), outside.file("link.tar.gz") + ": Bad file number: it is a symbolic link"},
        {outside.file("dir.tar.gz"), outside.file("dir.tar.gz") + ": Bad file number: it is a directory"},
    };
    if (device) cases.push_back({outside.file("full"), outside.file("full") + ": Bad file number: it is a device"});
    auto everything = [&] {
        auto all = fault_homes::snapshot(home.path());
        for (auto& [name, bytes] : fault_homes::snapshot(outside.path)) all["outside/" + name] = bytes;
        return all;
    };
    const auto before = everything();
    for (const Case& c : cases) {
        CliRun run = run_tml({"backup", "--home", home.path(), "-o", c.target});
        EXPECT_EQ(run.status, 1) << c.target;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.target << "\n" << run.err;
        EXPECT_EQ(everything(), before) << c.target;
    }
}

// A backup killed before its rename leaves its temporary file: the next backup to that
// archive removes it, but not the one a running backup holds.
TEST(BackupCommand, TheTemporaryFileOfADeadBackupIsRemovedByTheNext) {
    TempHome home;
    OutsideDir outside;
    write_bytes(outside.file("a.tar.gz.tml-99999999"), "half an archive");
    write_bytes(outside.file("a.tar.gz.tml-1"), "a backup running now");
    int running = ::open(outside.file("a.tar.gz.tml-1").c_str(), O_RDONLY);
    ASSERT_EQ(flock(running, LOCK_EX | LOCK_NB), 0);
    CliRun run = run_tml({"backup", "--home", home.path(), "-o", outside.file("a.tar.gz")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(file_exists(outside.file("a.tar.gz.tml-99999999")));
    EXPECT_TRUE(file_exists(outside.file("a.tar.gz.tml-1")));
    ::close(running);
    // The archive holds every record of the home: its owner's alone.
    struct stat st;
    ASSERT_EQ(::stat(outside.file("a.tar.gz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each member keeps the permissions of its file: the home's files are their owner's alone
// (0600), and an archive unpacked must not hand them to every user of the machine.
TEST(BackupCommand, MembersKeepTheModesOfTheirFiles) {
    TempHome home;
    OutsideDir outside;
    write_vehicle("VAN-2");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    const struct {
        const char* name;
        unsigned mode;
    } files[] = {{"VAN-2.GAS", 0600}, {"TML.CFG", 0640}, {"TML.CTL", 0600}, {"TDRIVE.CTL", 0604}};
    for (const auto& f : files) ASSERT_EQ(::chmod(home.file(f.name).c_str(), f.mode), 0) << f.name;
    std::string archive = outside.file("out.tar.gz");
    CliRun run = run_tml({"backup", "--home", home.path(), "-o", archive});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string tar = outside.file("out.tar");
    std::string command = "/usr/bin/gzip -dc '" + archive + "' > '" + tar + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::optional<std::vector<TarMember>> members = read_tar_archive(read_bytes(tar));
    ASSERT_TRUE(members.has_value());
    ASSERT_EQ(members->size(), 4u);
    for (const auto& f : files) {
        auto member = std::find_if(members->begin(), members->end(), [&](const TarMember& m) {
            return m.name == home_name(home) + "/" + f.name;
        });
        ASSERT_NE(member, members->end()) << f.name;
        EXPECT_EQ(member->mode, f.mode) << f.name;
    }
}

// A disk that fills while the archive (or an export) is written: "Disk full", the old file
// of that name as it was, and no temporary file left beside it. The disk is a small tmpfs
// mounted in a mount namespace of the test's own (tml runs there as the real binary), so
// nothing of it outlives the test; where this machine allows no such mount the test is
// skipped.
TEST(BackupCommand, AFullDiskSaysDiskFullAndKeepsTheOldArchiveAndExport) {
    if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare --mount), so no small disk to fill";
    TempHome home;
    OutsideDir outside;
    write_vehicle("VAN-2");
    add_slot(4, "VAN-2");
    std::vector<Fill> fills;
    for (int i = 0; i < 400; ++i)
        for (const Fill& fill : small_fuel_log()) fills.push_back(fill);
    write_fuel_log(home.file("VAN-2.GAS"), fills);
    CliRun first = run_tml({"backup", "--home", home.path(), "-o", outside.file("old.tar.gz")});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_LT(read_bytes(outside.file("old.tar.gz")).size(), 32u * 1024);
    // Then the home grows by bytes gzip cannot make smaller than the disk.
    std::string noise;
    for (std::uint32_t x = 12345; noise.size() < 400 * 1024;) {
        x = x * 1664525u + 1013904223u;
        noise += static_cast<char>(x >> 24);
    }
    write_bytes(home.file("PHOTO.BIN"), noise);
    write_bytes(outside.file("old.csv"), "an export of last year\n");
    std::filesystem::create_directory(outside.file("disk"));
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77\n"
        "cp \"$2/old.tar.gz\" \"$1/a.tar.gz\" && cp \"$2/old.csv\" \"$1/fuel.csv\" || exit 1\n"
        "\"$3\" backup --home \"$4\" -o \"$1/a.tar.gz\" >/dev/null 2>\"$2/backup.err\"; echo $? >\"$2/backup.status\"\n"
        "\"$3\" export fuel --home \"$4\" --vehicle VAN-2 -o \"$1/fuel.csv\" >/dev/null 2>\"$2/export.err\"\n"
        "echo $? >\"$2/export.status\"\n"
        "cp \"$1/a.tar.gz\" \"$2/a.after\" && cp \"$1/fuel.csv\" \"$2/fuel.after\" && ls -A \"$1\" >\"$2/left\"\n";
    write_bytes(outside.file("full.sh"), script);
    const std::string command = "unshare --mount --propagation private sh '" + outside.file("full.sh") + "' '" +
                                outside.file("disk") + "' '" + outside.path + "' '" TML_BIN_DIR "/tml' '" +
                                home.path() + "'";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_EQ(read_bytes(outside.file("backup.status")), "1\n");
    EXPECT_NE(read_bytes(outside.file("backup.err")).find(outside.file("disk") + "/a.tar.gz: Disk full; nothing was kept"),
              std::string::npos)
        << read_bytes(outside.file("backup.err"));
    EXPECT_TRUE(read_bytes(outside.file("a.after")) == read_bytes(outside.file("old.tar.gz")));
    EXPECT_EQ(read_bytes(outside.file("export.status")), "1\n");
    EXPECT_NE(read_bytes(outside.file("export.err")).find(outside.file("disk") + "/fuel.csv: Disk full; nothing was kept"),
              std::string::npos)
        << read_bytes(outside.file("export.err"));
    EXPECT_EQ(read_bytes(outside.file("fuel.after")), "an export of last year\n");
    EXPECT_EQ(read_bytes(outside.file("left")), "a.tar.gz\nfuel.csv\n");
}

// What the home holds besides regular files is left out, each entry named, and the backup
// still succeeds.
TEST(BackupCommand, EntriesLeftOutAreNamed) {
    TempHome home;
    OutsideDir outside;
    std::filesystem::create_symlink("/etc/passwd", home.file("LINK"));
    ASSERT_EQ(::mkfifo(home.file("PIPE").c_str(), 0600), 0);
    std::filesystem::create_directory(home.file("OLD"));
    CliRun run = run_tml({"backup", "--home", home.path(), "-o", outside.file("b.tar.gz")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& line : {"left out " + home.file("LINK") + ": a symbolic link",
                                    "left out " + home.file("PIPE") + ": a FIFO",
                                    "left out " + home.file("OLD") + ": a directory"})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
}

TEST(BackupCommand, RefusesWhileAProgramHoldsTheLockAndWritesNothing) {
    TempHome home;
    release_suite_lock();
    int fd = open(home.file("TML.CTL").c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    std::string archive = home.file("locked.tar.gz");
    CliRun run = run_tml({"backup", "--home", home.path(), "-o", archive});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("only one may run at a time"), std::string::npos) << run.err;
    EXPECT_FALSE(file_exists(archive));
    close(fd);
}

TEST(TarArchive, WritesUstarAndReadsItBack) {
    std::vector<TarMember> members = {{"tml/A.GAS", std::string(700, 'x'), 1000, 0644},
                                      {"tml/EMPTY", "", 0, 0644},
                                      {"tml/B", std::string("\0\x1a\r\n", 4), 5, 0644}};
    std::string archive = tar_archive(members);
    EXPECT_EQ(archive.size(), 512u * (1 + 2) + 512u + 512u * (1 + 1) + 1024u);
    EXPECT_EQ(archive.substr(257, 6), std::string("ustar\0", 6));
    std::optional<std::vector<TarMember>> back = read_tar_archive(archive);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*back)[i].name, members[i].name);
        EXPECT_EQ((*back)[i].bytes, members[i].bytes);
        EXPECT_EQ((*back)[i].mtime, members[i].mtime);
    }
    std::string damaged = archive;
    damaged[10] ^= 1;  // a name byte: the checksum no longer holds
    EXPECT_FALSE(read_tar_archive(damaged).has_value());
    EXPECT_FALSE(read_tar_archive(archive.substr(0, 1000)).has_value());
}

}  // namespace
