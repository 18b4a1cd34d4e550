// A power cut, simulated: every write and flush a change makes is recorded, and for each
// flush boundary the disk is rebuilt as a power cut there could leave it. Writes flushed
// before the boundary are on the disk; of those made after the last flush of their file
// (or, for a file created or removed, of its directory) any subset may have reached it,
// and, separately, only a prefix of 512-byte sectors of each. The suite is then started
// again on that disk (the journal put back, as every start does first): the files must be
// exactly as before the change or exactly as after it, byte for byte.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli_support.h"
#include "fault_homes.h"
#include "files/books.h"
#include "files/card_file.h"
#include "files/file_syscalls.h"
#include "files/journal.h"
#include "fuel.h"
#include "maint.h"
#include "test_support.h"
#include "vehmgr.h"

namespace {

using namespace fault_homes;
using Disk = std::map<std::string, std::string>;  // file name in the home -> bytes

constexpr size_t sector = 512;

struct Event {
    enum Kind { write, truncate, create, remove, flush } kind;
    std::string name;  // the file's name in the home; "" for the home itself (a flush of the directory)
    off_t offset = 0;  // write: where; truncate: the new length
    std::string bytes;
};

// What the change did to the disk, in order. Only the home's own files count.
struct Recorder {
    std::string home;
    std::vector<Event> events;
};
Recorder* recorder = nullptr;

std::optional<std::string> name_in_home(const std::string& path) {
    char resolved[PATH_MAX];
    std::string dir = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    std::string base = path.substr(path.rfind('/') + 1);
    if (dir.empty()) dir = ".";
    if (!::realpath(dir.c_str(), resolved)) return std::nullopt;
    if (std::string(resolved) == recorder->home) return base;
    if (::realpath(path.c_str(), resolved) && std::string(resolved) == recorder->home) return std::string();
    return std::nullopt;
}

std::optional<std::string> name_of_fd(int fd) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (n <= 0) return std::nullopt;
    target[n] = '\0';
    std::string path = target;
    if (path == recorder->home) return std::string();
    if (path.rfind(recorder->home + "/", 0) != 0) return std::nullopt;
    std::string name = path.substr(recorder->home.size() + 1);
    if (name.find('/') != std::string::npos) return std::nullopt;
    return name;
}

FileSyscalls recording_syscalls() {
    FileSyscalls calls = real_file_syscalls();
    calls.open = [](const char* path, int flags, mode_t mode) {
        bool existed = ::access(path, F_OK) == 0;
        int fd = real_file_syscalls().open(path, flags, mode);
        if (fd >= 0 && !existed && (flags & O_CREAT))
            if (std::optional<std::string> name = name_in_home(path); name && !name->empty())
                recorder->events.push_back({Event::create, *name, 0, {}});
        return fd;
    };
    calls.pwrite = [](int fd, const void* buffer, size_t count, off_t offset) {
        ssize_t n = real_file_syscalls().pwrite(fd, buffer, count, offset);
        if (n > 0)
            if (std::optional<std::string> name = name_of_fd(fd))
                recorder->events.push_back(
                    {Event::write, *name, offset, std::string(static_cast<const char*>(buffer), static_cast<size_t>(n))});
        return n;
    };
    calls.write = [](int fd, const void* buffer, size_t count) {
        off_t at = ::lseek(fd, 0, SEEK_CUR);
        ssize_t n = real_file_syscalls().write(fd, buffer, count);
        if (n > 0 && at >= 0)
            if (std::optional<std::string> name = name_of_fd(fd))
                recorder->events.push_back(
                    {Event::write, *name, at, std::string(static_cast<const char*>(buffer), static_cast<size_t>(n))});
        return n;
    };
    calls.ftruncate = [](int fd, off_t length) {
        int r = real_file_syscalls().ftruncate(fd, length);
        if (r == 0)
            if (std::optional<std::string> name = name_of_fd(fd))
                recorder->events.push_back({Event::truncate, *name, length, {}});
        return r;
    };
    calls.fdatasync = [](int fd) {
        int r = real_file_syscalls().fdatasync(fd);
        if (r == 0)
            if (std::optional<std::string> name = name_of_fd(fd)) recorder->events.push_back({Event::flush, *name, 0, {}});
        return r;
    };
    calls.unlink = [](const char* path) {
        std::optional<std::string> name = name_in_home(path);
        int r = real_file_syscalls().unlink(path);
        if (r == 0 && name && !name->empty()) recorder->events.push_back({Event::remove, *name, 0, {}});
        return r;
    };
    return calls;
}

// The home's files as a disk: names of regular files and their bytes.
// The home's files but the logs' digests ("<vehicle>.HST"): a digest holds the inode and
// the times of the logs it was made from, which a disk rebuilt here does not keep, so on
// it every digest is outdated and left unread. (That none is read against logs other than
// its own, killed at any write, is tests/ledger/due_digest_test.cpp.)
Disk disk_of(const std::string& dir) {
    Disk disk;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && !entry.path().filename().string().ends_with(".HST"))
            disk[entry.path().filename().string()] = read_bytes(entry.path().string());
    return disk;
}

void apply(Disk& disk, const Event& e, size_t keep = std::string::npos) {
    switch (e.kind) {
    case Event::write: {
        auto it = disk.find(e.name);
        if (it == disk.end()) return;  // a file whose creation did not reach the disk
        std::string bytes = e.bytes.substr(0, keep);
        std::string& file = it->second;
        size_t at = static_cast<size_t>(e.offset);
        if (file.size() < at + bytes.size()) file.resize(std::max(file.size(), at + bytes.size()), '\0');
        file.replace(at, bytes.size(), bytes);
        return;
    }
    case Event::truncate:
        if (auto it = disk.find(e.name); it != disk.end()) it->second.resize(static_cast<size_t>(e.offset), '\0');
        return;
    case Event::create: disk.emplace(e.name, ""); return;
    case Event::remove: disk.erase(e.name); return;
    case Event::flush: return;
    }
}

// Whether the event is on the disk for certain once the events before `end` happened: a
// later flush of its file (a write, a cut) or of the home (a creation, a removal).
bool flushed_before(const std::vector<Event>& events, size_t i, size_t end) {
    const Event& e = events[i];
    const std::string& flushing = e.kind == Event::create || e.kind == Event::remove ? std::string() : e.name;
    for (size_t j = i + 1; j < end; ++j)
        if (events[j].kind == Event::flush && events[j].name == flushing) return true;
    return false;
}

struct Outcome {
    int states = 0, olds = 0, news = 0;
    std::vector<std::string> faults;
};

// The disk the events [0, end) can leave after a power cut, with the pending events chosen,
// the last chosen one cut to `keep` bytes.
Disk disk_at(const Disk& before, const std::vector<Event>& events, size_t end, const std::vector<bool>& pending_kept,
             const std::vector<size_t>& pending, std::optional<std::pair<size_t, size_t>> cut = std::nullopt) {
    Disk disk = before;
    size_t p = 0;
    for (size_t i = 0; i < end; ++i) {
        if (p < pending.size() && pending[p] == i) {
            bool kept = pending_kept[p++];
            if (cut && cut->first == i) {
                apply(disk, events[i], cut->second);
                continue;
            }
            if (!kept) continue;
        }
        apply(disk, events[i]);
    }
    return disk;
}

// The suite started on the disk: the journal put back as every start does first.
void check_state(const Disk& disk, const Disk& before, const Disk& after, const std::string& scratch, Outcome& out,
                 const std::string& where) {
    ++out.states;
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : disk) write_bytes(scratch + "/" + name, bytes);
    try {
        recover_journal(scratch);
    } catch (const std::exception& e) {
        out.faults.push_back(where + ": the start failed: " + e.what());
        return;
    }
    Disk now = disk_of(scratch);
    if (now == before)
        ++out.olds;
    else if (now == after)
        ++out.news;
    else
        out.faults.push_back(where + ": neither the old files nor the new");
}

Outcome every_power_cut(const std::vector<Event>& events, const Disk& before, const Disk& after) {
    Outcome out;
    TempHome scratch_home(false);
    const std::string scratch = scratch_home.file("DISK");
    std::filesystem::create_directory(scratch);
    std::mt19937 random(30);
    // A cut just before each flush, and after the last event.
    for (size_t end = 0; end <= events.size(); ++end) {
        if (end < events.size() && events[end].kind != Event::flush) continue;
        std::vector<size_t> pending;
        for (size_t i = 0; i < end; ++i)
            if (events[i].kind != Event::flush && !flushed_before(events, i, end)) pending.push_back(i);
        const std::string at = "cut before event " + std::to_string(end);
        // Any subset of the pending writes reached the disk (all of them when there are
        // few; else every prefix, every single one left out, and a sample).
        std::vector<std::vector<bool>> subsets;
        if (pending.size() <= 10) {
            for (unsigned mask = 0; mask < (1u << pending.size()); ++mask) {
                std::vector<bool> kept(pending.size());
                for (size_t k = 0; k < pending.size(); ++k) kept[k] = (mask >> k) & 1;
                subsets.push_back(kept);
            }
        } else {
            for (size_t n = 0; n <= pending.size(); ++n) {
                std::vector<bool> kept(pending.size(), false);
                std::fill(kept.begin(), kept.begin() + static_cast<long>(n), true);
                subsets.push_back(kept);
                std::vector<bool> all_but(pending.size(), true);
                if (n < pending.size()) all_but[n] = false;
                subsets.push_back(all_but);
            }
            for (int s = 0; s < 256; ++s) {
                std::vector<bool> kept(pending.size());
                for (size_t k = 0; k < pending.size(); ++k) kept[k] = random() & 1;
                subsets.push_back(kept);
            }
        }
        for (const std::vector<bool>& kept : subsets)
            check_state(disk_at(before, events, end, kept, pending), before, after, scratch, out, at);
        // Each pending write reaching the disk only up to a sector boundary, the other
        // pending events with it or without it.
        for (size_t k = 0; k < pending.size(); ++k) {
            const Event& e = events[pending[k]];
            if (e.kind != Event::write) continue;
            for (size_t keep = sector - static_cast<size_t>(e.offset) % sector; keep < e.bytes.size(); keep += sector)
                for (bool others : {false, true}) {
                    std::vector<bool> kept(pending.size(), others);
                    check_state(disk_at(before, events, end, kept, pending, std::make_pair(pending[k], keep)), before,
                                after, scratch, out, at + ", event " + std::to_string(pending[k]) + " cut to " +
                                                         std::to_string(keep) + " bytes");
                }
        }
    }
    return out;
}

struct Change {
    const char* what;
    std::function<void(const VanHome&)> prepare;
    std::function<void(const VanHome&)> make;
};

bool run_program_on(ProgramFunction program, const Keys& keys) {
    ScriptedTerminal terminal(keys);
    Console console(terminal);
    return run_scripted(program, console).outcome != ProgramRun::failed;
}

std::string card_placeholder() {
    std::string r(static_cast<size_t>(insurance_layout().record_length), '\0');
    r[0] = '1';
    r[1] = 1;
    r[3] = ' ';
    return r;
}

void write_card_at(const VanHome&, long n, const std::string& company) {
    RecordFile book;
    ASSERT_EQ(open_card_book(book, card_book_name('C', "VAN     ", insurance_layout()), insurance_layout()),
              CardBookOpen::opened);
    Card card = blank_card(insurance_layout());
    card.values[insure::company] = company;
    card.values[insure::policy] = "POLICY 123-456-789";
    write_card(book, insurance_layout(), n, card);
    close_file(book);
}

void fill_ups_file(const VanHome& home) {
    write_bytes(home.data("FILLS.CSV"),
                "Date,Odometer,FuelConsumed,Cost,IsFillToFull\n"
                "02/01/1986,1400,10,15.00,True\n"
                "02/08/1986,1500,4,6.00,False\n"
                "02/15/1986,1650,11,16.50,True\n");
}

void every_book(const VanHome& home) {
    for (const Book& book : vehicle_books)
        if (book.kind != BookKind::fuel && book.kind != BookKind::maintenance)
            write_bytes(home.data("VAN" + std::string(book.extension)),
                        book.kind == BookKind::insurance ? card_placeholder()
                                                         : std::string(static_cast<size_t>(book.record_length), '\0'));
}

const Change changes[] = {
    {"a fuel change and its MPG", [](const VanHome&) {},
     [](const VanHome&) {
         ASSERT_TRUE(run_program_on(run_tfuel, Keys{keys::f2} + typed("0003") + Keys{keys::end, keys::end} +
                                                   typed("0050") + Keys{keys::enter}));
     }},
    {"a maintenance change", [](const VanHome&) {},
     [](const VanHome&) {
         ASSERT_TRUE(run_program_on(run_tmaint, Keys{keys::f2} + typed("0001") + Keys{keys::end, keys::end} +
                                                    typed("NEW BRAKES") + Keys{keys::enter}));
     }},
    {"adding a vehicle and its nine files", [](const VanHome&) {},
     [](const VanHome&) {
         ASSERT_TRUE(run_program_on(run_tvehmgr, Keys{keys::f2} + typed("TRUCK") +
                                                     Keys{keys::enter, keys::enter, keys::enter, keys::enter} +
                                                     typed("0012345") + Keys{keys::enter, keys::f10}));
     }},
    {"tml import of three fill-ups", fill_ups_file,
     [](const VanHome& home) {
         CliRun run = run_tml({"import", home.data("FILLS.CSV"), "--vehicle", "VAN", "--home", home.home.path()});
         ASSERT_EQ(run.status, 0) << run.err;
     }},
    {"tml check --repair of two MPGs",
     [](const VanHome& home) {
         every_book(home);
         std::string log = home.bytes("VAN.GAS");
         log.replace(128 + 31, 8, "      12");
         log.replace(3 * 128 + 31, 8, "      20");
         write_bytes(home.data("VAN.GAS"), log);
     },
     [](const VanHome& home) {
         CliRun run = run_tml({"check", "--repair", "--home", home.home.path()});
         ASSERT_EQ(run.status, 0) << run.out << run.err;
     }},
    {"the first card added in place of the placeholder", every_book,
     [](const VanHome& home) { write_card_at(home, 1, "FIRST MUTUAL"); }},
    {"a second card added", [](const VanHome& home) {
         every_book(home);
         write_card_at(home, 1, "FIRST MUTUAL");
     },
     [](const VanHome& home) { write_card_at(home, 2, "SECOND MUTUAL"); }},
    {"a card changed", [](const VanHome& home) {
         every_book(home);
         write_card_at(home, 1, "FIRST MUTUAL");
     },
     [](const VanHome& home) { write_card_at(home, 1, "CHANGED MUTUAL COMPANY"); }},
};

TEST(PowerLoss, EveryChangeIsFoundOldOrNewAfterAPowerCutAtAnyFlush) {
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        VanHome home;
        change.prepare(home);
        const Disk before = disk_of(home.home.path());
        Recorder record;
        char resolved[PATH_MAX];
        ASSERT_NE(::realpath(home.home.path().c_str(), resolved), nullptr);
        record.home = resolved;
        recorder = &record;
        {
            ScopedFileSyscalls recording(recording_syscalls());
            change.make(home);
        }
        recorder = nullptr;
        const Disk after = disk_of(home.home.path());
        ASSERT_NE(before, after) << "the change changes nothing";
        ASSERT_EQ(after.count("TML.JNL"), 0u);
        Outcome out = every_power_cut(record.events, before, after);
        for (size_t i = 0; i < out.faults.size() && i < 5; ++i) ADD_FAILURE() << out.faults[i];
        EXPECT_EQ(out.faults.size(), 0u) << out.states << " disk states";
        // Both ends are reached: cuts fell before and after the moment the change stands.
        EXPECT_GT(out.olds, 0) << out.states << " disk states";
        EXPECT_GT(out.news, 0) << out.states << " disk states";
    }
}

}  // namespace
