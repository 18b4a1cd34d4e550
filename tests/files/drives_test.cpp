// DOS names, drive letters mapped through TML.CFG, and the file listing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/errors.h"
#include "files/record_file.h"
#include "program/file_listing.h"
#include "files/report_file.h"
#include "screen/scripted_terminal.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Every path under a directory, to show that a refused name left nothing behind.
std::set<std::string> tree(const std::string& dir) {
    // The set sorts the paths, so two snapshots compare equal whatever order the directory is read
    // in. Only names are compared: a change to a file's contents goes unseen.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) paths.insert(entry.path().string());
    return paths;
}

// A home whose drive C is the subdirectory "data", so that a name escaping drive C would
// land in the home itself and show up there.
struct DataHome {
    // home is declared below but already exists here, because members are built before the
    // constructor's body runs.
    DataHome() {
        fs::create_directory(home.file("data"));
        home.write_config("C = data\n");
    }
    TempHome home{false};
};

TEST(DosNames, ValidNames) {
    // A name has up to 8 characters and an extension up to 3, with an optional drive letter and
    // colon in front. Blanks may pad the part before the dot, as in "VAN1    .GAS", but a blank
    // inside, as in "A B.GAS", and a name of blanks alone are refused.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"TDRIVE.CTL", true},     {"C:TML.CTL", true},      {"c:van1.gas", true},
        {"C:ABCDEFGH.GAS", true}, {"C:A", true},            {"C:VAN1    .GAS", true},
        {"Z:X.Y", true},          {"C:A-1.GAS", true},      {"C:TLGTM.EXE", true},
        {"", false},              {"C:", false},            {"C:.GAS", false},
        {"C:   .GAS", false},     {"C:ABCDEFGHI.GAS", false}, {"C:A.GASX", false},
        {"1:X.GAS", false},       {"::X.GAS", false},       {"CC:X.GAS", false},
        {"C:A..B", false},        {"../X.GAS", false},      {"C:../X.GAS", false},
        {"C:/etc", false},        {"C:A/B", false},         {"C:A\\B", false},
        {"C:A\nB.GAS", false},    {"C:A\tB", false},        {"C:A B.GAS", false},
        {"C:A*.GAS", false},      {"C:A?.GAS", false},      {"C:A.G S", false},
        {"C:\xc3\xa9.GAS", false}, {"C:A.B.C", false},
    };
    for (const Case& c : cases) EXPECT_EQ(valid_dos_name(c.name), c.valid) << "name [" << c.name << "]";
    // A zero byte would cut the name short at the system call.
    EXPECT_FALSE(valid_dos_name(std::string("C:A\0B.GAS", 9)));
}

TEST(DosNames, HostileNamesAreBadFileNumberAndCreateNothing) {
    DataHome data;
    std::set<std::string> before = tree(data.home.path());
    const std::string names[] = {
        "../X.GAS", "C:../X.GAS", "C:/etc",   "C:/tmp/X.GAS", "C:A\nB.GAS", std::string("C:A\0B.GAS", 9),
        "1:X.GAS",  "C:A..B",     "C:",       "C:.GAS",       "C:ABCDEFGHI.GAS", "C:A\\..\\X",
    };
    for (const std::string& name : names) {
        EXPECT_EQ(error_of_open(name), "Bad file number") << "name [" << name << "]";
        RecordFile file;
        try {
            open_existing_record_file(file, name, 128);
            ADD_FAILURE() << "opened existing [" << name << "]";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Bad file number") << "name [" << name << "]";
        }
        ReportFile report;
        try {
            open_report_file(report, name);
            ADD_FAILURE() << "opened report [" << name << "]";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Bad file number") << "name [" << name << "]";
        }
        EXPECT_THROW(resolve_dos_name(name), TmlError) << "name [" << name << "]";
    }
    EXPECT_EQ(tree(data.home.path()), before);
    // tree looks only below the home. "../X.GAS" taken from the home would land beside it, so that
    // place needs a check of its own.
    EXPECT_FALSE(fs::exists(fs::path(data.home.path()).parent_path() / "X.GAS"));
}

TEST(DosNames, NamesResolveUpperCaseInTheDriveDirectory) {
    DataHome data;
    std::string drive_c = data.home.path() + "/data";
    EXPECT_EQ(resolve_dos_name("c:van1    .gas"), drive_c + "/VAN1.GAS");
    EXPECT_EQ(resolve_dos_name("C:TML.CTL"), drive_c + "/TML.CTL");
    // A dot with nothing behind it is dropped along with the empty extension.
    EXPECT_EQ(resolve_dos_name("C:A."), drive_c + "/A");
    // Without a drive: the current directory.
    EXPECT_EQ(resolve_dos_name("tdrive.ctl"), "TDRIVE.CTL");

    RecordFile file;
    // Opening creates the file, which shows that the open agrees with resolve_dos_name on place
    // and spelling: VAN1.GAS in data, not in the home.
    open_record_file(file, "c:van1    .gas", 128);
    close_file(file);
    EXPECT_TRUE(fs::exists(drive_c + "/VAN1.GAS"));
    EXPECT_FALSE(fs::exists(data.home.file("VAN1.GAS")));
}

TEST(Drives, UnmappedLetterOrMissingDirectoryIsDiskNotReady) {
    TempHome home(false);
    write_bytes(home.file("NOTADIR"), "x");
    home.write_config("C = .\nE = gone\nF = NOTADIR\n");
    std::set<std::string> before = tree(home.path());
    // D has no line in the configuration, E names a directory that is not there, F names a plain
    // file, and the last name repeats E in lower case. They all end in the same error.
    for (const char* name : {"D:TML.CTL", "E:TML.CTL", "F:TML.CTL", "e:x.gas"}) {
        EXPECT_EQ(error_of_open(name), "Disk not Ready") << name;
        ReportFile report;
        EXPECT_THROW(open_report_file(report, name), TmlError) << name;
    }
    EXPECT_EQ(tree(home.path()), before);
    // A drive whose directory appears later is ready then.
    fs::create_directory(home.file("gone"));
    // "opened" is what the helper returns when there is no error. The directory is thus looked at
    // when a file is opened, not once when the configuration is read.
    EXPECT_EQ(error_of_open("E:TML.CTL"), "opened");
    EXPECT_TRUE(fs::exists(home.file("gone/TML.CTL")));
}

TEST(SuiteConfig, ParsesDrivesAndPrinter) {
    // A later line for a drive replaces an earlier one, an empty value counts as not given, and a
    // "#" inside a word, as in "/dir#1", belongs to the name, while one after a blank begins a
    // comment. Relative directories are joined to the home and tidied: "./x/../y" under "/h" gives
    // "/h/y".
    struct Case {
        const char* text;
        const char* c;        // drive C's directory, "" for unmapped
        const char* d;
        const char* printer;
    } cases[] = {
        {"C = .\n", "/h", "", "PRINTER.TXT"},
        {"C = .\nD = /media/usb/tml\nprinter = | lpr -P office\n", "/h", "/media/usb/tml", "| lpr -P office"},
        {"# the home\n\n   c=data/   # trailing comment\n", "/h/data", "", "PRINTER.TXT"},
        {"D = ../other\n", "", "/other", "PRINTER.TXT"},
        {"printer = OUT.PRN\r\nC = .\r\n", "/h", "", "OUT.PRN"},
        {"D = /dir#1\nprinter = lpt#2.txt # not part of the name\n", "", "/dir#1", "lpt#2.txt"},
        {"junk line\nX\n= /a\nQQ = /b\nC =\nprinter =\n", "", "", "PRINTER.TXT"},
        {"C = /first\nC = second\n", "/h/second", "", "PRINTER.TXT"},
        {"\tD\t=\t./x/../y\t\n", "", "/h/y", "PRINTER.TXT"},
        {"Printer = | tee OUT.TXT", "", "", "| tee OUT.TXT"},
    };
    for (const Case& c : cases) {
        SuiteConfig config = parse_suite_config(c.text, "/h");
        EXPECT_EQ(config.home, "/h") << c.text;
        EXPECT_EQ(config.drive_dirs['C' - 'A'], c.c) << c.text;
        EXPECT_EQ(config.drive_dirs['D' - 'A'], c.d) << c.text;
        EXPECT_EQ(config.printer, c.printer) << c.text;
        // "QQ = /b" and a bare "X" must not map drive Q or X, so the letters from E on are checked
        // too.
        for (int letter = 'E'; letter <= 'Z'; ++letter)
            EXPECT_EQ(config.drive_dirs[letter - 'A'], "") << c.text << " letter " << char(letter);
    }
}

TEST(SuiteConfig, MissingFileMeansDriveCIsTheHome) {
    TempHome home(false);
    fs::remove(home.file("TML.CFG"));
    Home missing(read_suite_config());
    const SuiteConfig& config = missing.config();
    std::string here = fs::current_path().string();
    EXPECT_EQ(config.home, here);
    EXPECT_EQ(config.drive_dirs['C' - 'A'], here);
    EXPECT_EQ(config.printer, "PRINTER.TXT");
    EXPECT_EQ(config.drive_dirs['A' - 'A'], "");
    EXPECT_EQ(error_of_open("D:TML.CTL"), "Disk not Ready");
    EXPECT_EQ(error_of_open("C:TML.CTL"), "opened");
}

TEST(SuiteConfig, ReadOnceAndRelativeToTheHomeOfThatTime) {
    TempHome home(false);
    fs::create_directory(home.file("data"));
    fs::create_directory(home.file("elsewhere"));
    // write_config writes the file and puts its mapping into force at once; the write_bytes call
    // below changes the file alone.
    home.write_config("C = data\n");
    EXPECT_EQ(resolve_dos_name("C:X.GAS"), home.path() + "/data/X.GAS");
    // Changing the file changes nothing until the program reads it again.
    write_bytes(home.file("TML.CFG"), "C = .\n");
    EXPECT_EQ(resolve_dos_name("C:X.GAS"), home.path() + "/data/X.GAS");
    // Nor does moving to another directory: the mapping is absolute.
    fs::current_path(home.file("elsewhere"));
    EXPECT_EQ(resolve_dos_name("C:X.GAS"), home.path() + "/data/X.GAS");
    // The configuration is read from the current directory and its relative drives are taken from
    // there, so the test must be back in the home before reading it again.
    fs::current_path(home.path());
    home.configure(read_suite_config());
    EXPECT_EQ(resolve_dos_name("C:X.GAS"), home.path() + "/X.GAS");
}

// ---- Listing ----

struct ListingScreen {
    // terminal must come first: console is built on it and, being declared later, is destroyed
    // before it.
    ScriptedTerminal terminal;
    Console console{terminal};
};

TEST(ListFiles, TheDriveFileIsListedAsNameBlanksAndExtension) {
    TempHome home(false);
    ListingScreen screen;
    list_files(screen.console, "TDRIVE.CTL");
    // 8 characters of name, the dot and 3 of extension make 12; with 68 blanks behind them that is
    // the full row of 80.
    EXPECT_EQ(row_text(screen.console, 1), "TDRIVE  .CTL" + std::string(68, ' '));
    // The listing ends with a line end.
    EXPECT_EQ(screen.console.cursor_row(), 2);
    EXPECT_EQ(screen.console.cursor_column(), 1);
    EXPECT_EQ(row_text(screen.console, 2), std::string(80, ' '));
}

TEST(ListFiles, MatchesWithoutRegardToCase) {
    TempHome home(false);
    ListingScreen screen;
    list_files(screen.console, "tdrive.ctl");
    EXPECT_EQ(cells_text(screen.console, 1, 1, 12), "TDRIVE  .CTL");
    // Renaming turns the case around: now the file has small letters and the pattern capitals. The
    // listing shows capitals both times.
    fs::rename(home.file("TDRIVE.CTL"), home.file("tdrive.ctl"));
    ListingScreen lower;
    list_files(lower.console, "TDRIVE.CTL");
    EXPECT_EQ(cells_text(lower.console, 1, 1, 12), "TDRIVE  .CTL");
}

TEST(ListFiles, NoMatchIsFileNotFoundAndWritesNothing) {
    TempHome home(false);
    fs::remove(home.file("TDRIVE.CTL"));
    // Neither a directory nor a link of that name counts as the file.
    fs::create_directory(home.file("TDRIVE.CTL"));
    write_bytes(home.file("OTHER.CTL"), "x");
    // The link points to a plain file that exists, so following it would find a match; it must be
    // judged as a link.
    ASSERT_EQ(symlink("OTHER.CTL", home.file("TDRIVE.CTX").c_str()), 0);
    for (const char* name : {"TDRIVE.CTL", "TDRIVE.CTX", "TDRIVE"}) {
        ListingScreen screen;
        try {
            list_files(screen.console, name);
            ADD_FAILURE() << "listed " << name;
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "File not found") << name;
        }
        EXPECT_EQ(row_text(screen.console, 1), std::string(80, ' ')) << name;
        EXPECT_EQ(screen.console.cursor_column(), 1) << name;
    }
}

TEST(ListFiles, SeveralMatchesFillRowsOfSixAndANameWithoutExtensionShowsABlank) {
    TempHome home(false);
    for (const char* name : {"A.GAS", "B.GAS", "C.GAS", "D.GAS", "E.GAS", "F.GAS", "G.GAS", "H.MNT"})
        write_bytes(home.file(name), "");
    write_bytes(home.file("README"), "");
    ListingScreen screen;
    // Each entry takes 12 characters and a blank, so six fill 78 of the 80 columns and the
    // seventh, G, starts row 2. H.MNT and README do not match.
    list_files(screen.console, "*.GAS");
    EXPECT_EQ(row_text(screen.console, 1),
              "A       .GAS B       .GAS C       .GAS D       .GAS E       .GAS F       .GAS   ");
    EXPECT_EQ(row_text(screen.console, 2), "G       .GAS" + std::string(68, ' '));
    EXPECT_EQ(screen.console.cursor_row(), 3);

    ListingScreen single;
    list_files(single.console, "readme");
    // Without an extension the dot becomes a blank too, so "README" is followed by 7 blanks: 2 of
    // name, 1 for the dot, 3 of extension and the separator.
    EXPECT_EQ(cells_text(single.console, 1, 1, 13), "README       ");
    ListingScreen pattern;
    list_files(pattern.console, "?.MNT");
    EXPECT_EQ(cells_text(pattern.console, 1, 1, 13), "H       .MNT ");
}

TEST(ListFiles, ListsADriveDirectory) {
    DataHome data;
    write_bytes(data.home.file("data/TML.CTL"), "");
    ListingScreen screen;
    list_files(screen.console, "C:TML.CTL");
    EXPECT_EQ(cells_text(screen.console, 1, 1, 12), "TML     .CTL");
    ListingScreen bad;
    // Listing refuses the same names as opening. TDRIVE.CTL does exist one level up, in the home,
    // so a missing file is not what makes this throw.
    EXPECT_THROW(list_files(bad.console, "C:../TDRIVE.CTL"), TmlError);
}

}  // namespace
