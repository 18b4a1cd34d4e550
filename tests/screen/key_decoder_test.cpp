/*
 * Feeds terminal byte strings to a KeyDecoder and compares the key codes that come out with the
 * codes in the keys namespace. Bytes go in through feed, time moves forward through elapse, and
 * finished keys wait in a queue until take_key removes them; a terminal's reports wait in a queue
 * of their own. The helpers at the top wrap that cycle, and key_table supplies the rows that three
 * of the tests share. Later tests seed a decoder from terminfo maps first, because the same bytes
 * can mean different keys on different terminals.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/key_decoder.h"

namespace {

// Key codes printed the way a failing row is easiest to read: "00 3B".
std::string hex(const std::vector<std::string>& codes) {
    // Two codes "A" and "\r" come out as " 41 | 0D". The bar marks where one code ends, so two
    // one-byte codes never look the same as one two-byte code.
    std::string text;
    // Holds a space, two hex digits and the closing NUL, four bytes in all. The loop reads
    // unsigned char so that a byte such as 0x82 prints as two digits instead of a sign-extended
    // value.
    char buf[4];
    for (const auto& code : codes) {
        if (!text.empty()) text += " |";
        for (unsigned char c : code) {
            std::snprintf(buf, sizeof buf, " %02X", c);
            text += buf;
        }
    }
    return text.empty() ? "(none)" : text;
}

// Empties the queue in the order the keys were decoded. A second call returns just what was
// decoded since the first, which the two-Esc test relies on.
std::vector<std::string> take_all(KeyDecoder& decoder) {
    std::vector<std::string> codes;
    while (decoder.has_key()) codes.push_back(decoder.take_key());
    return codes;
}

// Feeds the bytes at once, lets the timeout pass, and returns every key code.
std::vector<std::string> decode(KeyDecoder& decoder, const std::string& bytes) {
    decoder.feed(bytes);
    // Long enough to settle whatever is still pending, such as a lone Esc. It has to exceed the
    // default timeout, which other tests here pin down: more than 20 ms, since bytes 20 ms apart
    // still join, and at most 100 ms, since a lone Esc is out by then.
    decoder.elapse(1000);
    return take_all(decoder);
}

// Uses a fresh decoder, so no seeded strings or leftover bytes carry over. The overload above
// takes the caller's decoder, for tests that seed it first.
std::vector<std::string> decode(const std::string& bytes) {
    KeyDecoder decoder;
    return decode(decoder, bytes);
}

// The two names are bare pointers. They stay valid after key_table returns because they point at
// string literals, not into its local vectors; bytes and code are copies.
struct KeyRow {
    const char* family;
    const char* key;
    std::string bytes;
    std::string code;
};

// What each kind of terminal sends for every key of the suite's scan table, plus Enter,
// Esc, Backspace and Tab. tmux sends its own forms whatever TERM the program has.
std::vector<KeyRow> key_table() {
    // Both lists need ten entries in key order, F1 at index 0, since the loop below indexes them
    // up to 9 without checking. Keys whose bytes are the same for every family are not fields here
    // but are written out in that loop.
    struct Family {
        const char* name;
        std::vector<std::string> f;        // F1-F10
        std::vector<std::string> shift_f;  // Shift+F1-F10
        std::string home, end, up, down, left, right;
        std::string backspace;
    };
    const std::vector<std::string> csi_f6_f10 = {"\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
    // Takes its first list by value, so appending changes a copy and the shared lists can be used
    // again for the next family.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> ss3_f1_f5 = {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~"};
    const std::vector<std::string> xterm_shift = {
        "\x1b[1;2P", "\x1b[1;2Q", "\x1b[1;2R", "\x1b[1;2S", "\x1b[15;2~",
        "\x1b[17;2~", "\x1b[18;2~", "\x1b[19;2~", "\x1b[20;2~", "\x1b[21;2~"};
    // Linux and rxvt send these for Shift+F1 to Shift+F10, so CSI 23~ is Shift+F1 in this table
    // although other terminals use it for F11. The numbers skip 27 and 30, so they can't be
    // generated by counting.
    const std::vector<std::string> dec_f11_f20 = {"\x1b[23~", "\x1b[24~", "\x1b[25~", "\x1b[26~", "\x1b[28~",
                                                  "\x1b[29~", "\x1b[31~", "\x1b[32~", "\x1b[33~", "\x1b[34~"};
    const std::vector<Family> families = {
        {"tmux", join(ss3_f1_f5, csi_f6_f10), xterm_shift, "\x1b[1~", "\x1b[4~", "\x1b[A", "\x1b[B",
         "\x1b[D", "\x1b[C", "\x7f"},
        {"tmux application cursor", join(ss3_f1_f5, csi_f6_f10), xterm_shift, "\x1b[1~", "\x1b[4~",
         "\x1bOA", "\x1bOB", "\x1bOD", "\x1bOC", "\x7f"},
        {"xterm", join(ss3_f1_f5, csi_f6_f10), xterm_shift, "\x1b[H", "\x1b[F", "\x1b[A", "\x1b[B",
         "\x1b[D", "\x1b[C", "\x08"},
        {"xterm application cursor", join(ss3_f1_f5, csi_f6_f10),
         {"\x1bO2P", "\x1bO2Q", "\x1bO2R", "\x1bO2S", "\x1b[15;2~", "\x1b[17;2~", "\x1b[18;2~",
          "\x1b[19;2~", "\x1b[20;2~", "\x1b[21;2~"},
         "\x1bOH", "\x1bOF", "\x1bOA", "\x1bOB", "\x1bOD", "\x1bOC", "\x7f"},
        {"screen", join(ss3_f1_f5, csi_f6_f10), xterm_shift, "\x1b[1~", "\x1b[4~", "\x1bOA", "\x1bOB",
         "\x1bOD", "\x1bOC", "\x7f"},
        {"linux console",
         join({"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E"}, csi_f6_f10), dec_f11_f20,
         "\x1b[1~", "\x1b[4~", "\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C", "\x7f"},
        {"rxvt", join({"\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~", "\x1b[15~"}, csi_f6_f10),
         dec_f11_f20, "\x1b[7~", "\x1b[8~", "\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C", "\x7f"},
    };
    // Runs parallel to Family::f: entry i here is the code expected for the bytes in f[i]. The
    // Shift list and both name lists below follow the same order.
    const std::string* f_codes[] = {&keys::f1, &keys::f2, &keys::f3, &keys::f4, &keys::f5,
                                    &keys::f6, &keys::f7, &keys::f8, &keys::f9, &keys::f10};
    const std::string* shift_codes[] = {&keys::shift_f1, &keys::shift_f2, &keys::shift_f3,
                                        &keys::shift_f4, &keys::shift_f5, &keys::shift_f6,
                                        &keys::shift_f7, &keys::shift_f8, &keys::shift_f9,
                                        &keys::shift_f10};
    static const char* f_names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    static const char* shift_names[] = {"S-F1", "S-F2", "S-F3", "S-F4", "S-F5",
                                        "S-F6", "S-F7", "S-F8", "S-F9", "S-F10"};
    std::vector<KeyRow> rows;
    for (const Family& fam : families) {
        // Each family yields 20 function-key rows here and 14 more below, 34 in all, so the seven
        // families make 238 rows.
        for (int i = 0; i < 10; ++i) {
            rows.push_back({fam.name, f_names[i], fam.f[i], *f_codes[i]});
            rows.push_back({fam.name, shift_names[i], fam.shift_f[i], *shift_codes[i]});
        }
        rows.push_back({fam.name, "Home", fam.home, keys::home});
        rows.push_back({fam.name, "End", fam.end, keys::end});
        rows.push_back({fam.name, "Up", fam.up, keys::up});
        rows.push_back({fam.name, "Down", fam.down, keys::down});
        rows.push_back({fam.name, "Left", fam.left, keys::left});
        rows.push_back({fam.name, "Right", fam.right, keys::right});
        rows.push_back({fam.name, "PgUp", "\x1b[5~", keys::page_up});
        rows.push_back({fam.name, "PgDn", "\x1b[6~", keys::page_down});
        rows.push_back({fam.name, "Ins", "\x1b[2~", keys::insert});
        rows.push_back({fam.name, "Del", "\x1b[3~", keys::del});
        // The bytes differ by family: plain xterm sends 0x08 and the others 0x7f, and both must
        // give the same code.
        rows.push_back({fam.name, "Backspace", fam.backspace, keys::backspace});
        rows.push_back({fam.name, "Enter", "\r", keys::enter});
        rows.push_back({fam.name, "Tab", "\t", keys::tab});
        rows.push_back({fam.name, "Esc", "\x1b", keys::esc});
    }
    return rows;
}

std::string describe(const KeyRow& row) {
    std::string shown;
    // Spells out the escape byte so that a failure message doesn't send a live sequence to the
    // terminal showing it. F1 of xterm reads "xterm F1 [ESC OP]".
    for (unsigned char c : row.bytes) shown += c == 0x1b ? std::string("ESC ") : std::string(1, c);
    return std::string(row.family) + " " + row.key + " [" + shown + "]";
}

TEST(KeyDecoderTest, EveryKeyOfEveryTerminalFamilyAtOnce) {
    for (const KeyRow& row : key_table()) {
        // A new decoder for each row keeps a sequence that goes wrong from spoiling the rows after
        // it.
        KeyDecoder decoder;
        EXPECT_EQ(hex(decode(decoder, row.bytes)), hex({row.code})) << describe(row);
    }
}

TEST(KeyDecoderTest, EveryKeyArrivingOneByteAtATime) {
    // A slow link delivers a sequence in pieces, each within the Esc timeout.
    for (const KeyRow& row : key_table()) {
        KeyDecoder decoder;
        for (char c : row.bytes) {
            decoder.feed(std::string(1, c));
            decoder.elapse(20);
        }
        // The rows for a lone Esc need this longer wait; 20 ms after the byte the decoder must
        // still be holding it.
        decoder.elapse(1000);
        EXPECT_EQ(hex(take_all(decoder)), hex({row.code})) << describe(row);
    }
}

TEST(KeyDecoderTest, KeysTypedAheadInOneReadStaySeparate) {
    // All keys of a family back to back, as a fast typist or a paste delivers them.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> runs;
    // Builds the input and the expected codes side by side, so for tmux "\x1bOPx\x1b[1;2Px..."
    // must give F1, x, Shift+F1, x and so on. The x after each key shows that a sequence ends at
    // its own last byte and doesn't take the next one.
    for (const KeyRow& row : key_table()) {
        // Followed directly by the x, it would read as Alt+x, which the decoder swallows.
        if (std::string(row.key) == "Esc") continue;  // a lone Esc needs its pause
        auto& run = runs[row.family];
        run.first += row.bytes + "x";
        run.second.push_back(row.code);
        run.second.push_back("x");
    }
    for (const auto& [family, run] : runs) {
        EXPECT_EQ(hex(decode(run.first)), hex(run.second)) << family;
    }
}

TEST(KeyDecoderTest, LoneEscWaitsForItsTimeout) {
    KeyDecoder decoder(50);
    decoder.feed("\x1b");
    EXPECT_EQ(decoder.ms_until_timeout(), 50);
    decoder.elapse(30);
    EXPECT_EQ(decoder.ms_until_timeout(), 20);
    // 30 + 19 = 49 ms, one short of the timeout, so nothing may come out yet. The next millisecond
    // reaches 50, and reaching it is enough.
    decoder.elapse(19);
    EXPECT_FALSE(decoder.has_key());
    decoder.elapse(1);
    EXPECT_EQ(hex(take_all(decoder)), hex({keys::esc}));
    // -1 means that nothing is pending, so there is no timeout to wait for.
    EXPECT_EQ(decoder.ms_until_timeout(), -1);
}

TEST(KeyDecoderTest, BytesInsideTheTimeoutCompleteASequence) {
    KeyDecoder decoder(50);
    decoder.feed("\x1b");
    decoder.elapse(40);
    decoder.feed("[");
    decoder.elapse(40);  // the timeout counts from the latest byte
    decoder.feed("A");
    // 80 ms have passed since the Esc, but neither gap reached 50. No final wait is needed,
    // because the A completes the sequence.
    EXPECT_EQ(hex(take_all(decoder)), hex({keys::up}));
}

TEST(KeyDecoderTest, BytesAfterTheTimeoutAreKeysOfTheirOwn) {
    KeyDecoder decoder(50);
    decoder.feed("\x1b");
    decoder.elapse(60);
    decoder.feed("[A");
    // The Esc was already given out at 50 ms, so the two bytes that follow have no sequence to
    // join and count as typed characters.
    EXPECT_EQ(hex(take_all(decoder)), hex({keys::esc, "[", "A"}));
}

TEST(KeyDecoderTest, EscTwiceIsTwoEscs) {
    KeyDecoder decoder;
    decoder.feed("\x1b\x1b");
    // The second Esc settles the first at once, without a wait, but may itself begin a sequence.
    // It is held until the timeout, so the keys are taken in two steps.
    EXPECT_EQ(hex(take_all(decoder)), hex({keys::esc}));
    decoder.elapse(100);
    EXPECT_EQ(hex(take_all(decoder)), hex({keys::esc}));
}

TEST(KeyDecoderTest, EscThenAControlKeyKeepsBoth) {
    // Unlike a letter after Esc, which makes an Alt key and is swallowed, a control byte leaves
    // both keys standing.
    EXPECT_EQ(hex(decode("\x1b\r")), hex({keys::esc, keys::enter}));
    EXPECT_EQ(hex(decode("\x1b\t")), hex({keys::esc, keys::tab}));
}

TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
    const char* unknown[] = {
        "\x1b[1;5A",    // Ctrl+Up
        "\x1b[99~",     // no such key
        "\x1b[I",       // focus report
        "\x1b[23;2~",   // Shift+F11
        "\x1b[23$",     // rxvt Shift+F11
        "\x1b[11^",     // rxvt Ctrl+F1
        "\x1bO5P",      // Ctrl+F1, old xterm
        "\x1b[[F",      // not a Linux console key
        "\x1b[?1;2c",   // a device report
        "\x1bx",        // Alt+x
        "\x1b[",        // Alt+[ (ends by the timeout)
        "\x1bO",        // Alt+O
        "\x1b[15;",     // a sequence cut short (ends by the timeout)
    };
    for (const char* bytes : unknown) {
        KeyDecoder decoder;
        decoder.feed(bytes);
        // Has to come before the z. The entries cut short, such as "\x1b[", would otherwise take
        // the z as their next byte and swallow it too.
        decoder.elapse(1000);
        decoder.feed("z");
        // The z must be the only key: nothing of the unknown sequence leaks out as typed text, and
        // the decoder is ready for ordinary input again. bytes + 1 skips the raw escape byte in
        // the message.
        EXPECT_EQ(hex(take_all(decoder)), hex({"z"})) << "ESC" << (bytes + 1);
    }
}

TEST(KeyDecoderTest, AnOverlongSequenceIsSwallowedToItsEnd) {
    // The digits must be dropped up to the closing ~, however many there are. If the decoder gave
    // up partway, the remaining digits would come out as typed keys before the z.
    EXPECT_EQ(hex(decode("\x1b[" + std::string(60, '1') + "~z")), hex({"z"}));
    EXPECT_EQ(hex(decode("\x1b[" + std::string(60, '2') + ";" + std::string(20, '3') + "A\x1b[A")),
              hex({keys::up}));
}

// A terminal's answer to a question (a device control string) types nothing: its text is
// a report, however the bytes arrive, and the keys around it stay keys.
TEST(KeyDecoderTest, ATerminalsAnswerIsAReportNotKeys) {
    // The report is what stands between the opening ESC P and the closing ESC \, here "1$r4 q".
    const std::string answer = "\x1bP1$r4 q\x1b\\";
    // A report counts only once its ending has arrived. An Esc followed by something other than a
    // backslash cuts it off: the text is lost, while the Esc and what follows are read as keys. Of
    // the 200 nines the report keeps the first 64, and the rest are swallowed rather than typed.
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::string> codes;
        std::vector<std::string> reports;
    } rows[] = {
        {"alone", answer, {}, {"1$r4 q"}},
        {"between keys", "a" + answer + "\x1bOP", {"a", keys::f1}, {"1$r4 q"}},
        {"not known", "\x1bP0$r\x1b\\z", {"z"}, {"0$r"}},
        {"cut off by a key", "\x1bP1$r4\x1b[A", {keys::up}, {}},
        {"cut off by Enter after its Esc", "\x1bP1$r\x1b\r", {keys::esc, keys::enter}, {}},
        {"never finished", "\x1bP1$r4 q", {}, {}},
        {"over-long", "\x1bP" + std::string(200, '9') + "\x1b\\x", {"x"}, {std::string(64, '9')}},
    };
    for (const Row& row : rows) {
        for (bool one_at_a_time : {false, true}) {
            KeyDecoder decoder;
            if (one_at_a_time) {
                for (char c : row.bytes) {
                    decoder.feed(std::string(1, c));
                    // The over-long row has 205 bytes, so its bytes take 1025 ms in all. It still
                    // decodes as one string because the timeout restarts with each byte.
                    decoder.elapse(5);
                }
            } else {
                decoder.feed(row.bytes);
            }
            decoder.elapse(1000);
            EXPECT_EQ(hex(take_all(decoder)), hex(row.codes)) << row.what << (one_at_a_time ? ", bytewise" : "");
            std::vector<std::string> reports;
            while (decoder.has_report()) reports.push_back(decoder.take_report());
            EXPECT_EQ(reports, row.reports) << row.what;
        }
    }
    // A report survives the flush of typed-ahead keys.
    KeyDecoder decoder;
    decoder.feed("ab" + answer + "c");
    // Drops a, b and c, the keys on both sides of the answer, and leaves the report in its own
    // queue.
    decoder.clear();
    EXPECT_FALSE(decoder.has_key());
    EXPECT_EQ(decoder.take_report(), "1$r4 q");
}

TEST(KeyDecoderTest, ABrokenSequenceGivesWayToTheKeyThatBrokeIt) {
    // The unfinished "\x1b[1" vanishes without giving an Esc, in contrast to an Esc directly
    // followed by Enter, where both are kept.
    EXPECT_EQ(hex(decode("\x1b[1\r")), hex({keys::enter}));
    EXPECT_EQ(hex(decode("\x1b[\x1b[A")), hex({keys::up}));
    EXPECT_EQ(hex(decode("\x1bO\x1bOP")), hex({keys::f1}));
    EXPECT_EQ(hex(decode("\x1b[[\x1b[[A")), hex({keys::f1}));
}

TEST(KeyDecoderTest, OrdinaryBytes) {
    // The NUL rows build their strings with an explicit length, because a plain literal would end
    // at the NUL. A NUL byte gives no key and doesn't disturb its neighbours.
    struct Row {
        std::string bytes;
        std::vector<std::string> codes;
    } rows[] = {
        {"a", {"a"}},
        {"Z", {"Z"}},
        {" ", {" "}},
        {"~", {"~"}},
        {"\x7f", {keys::backspace}},
        {"\x08", {keys::backspace}},
        {"\n", {keys::enter}},
        {"\r", {keys::enter}},
        {"\x03", {"\x03"}},  // Ctrl+C is an ordinary character
        {"\x1d", {"\x1d"}},
        {std::string(1, '\0'), {}},
        {std::string("a\0b", 3), {"a", "b"}},
    };
    for (const Row& row : rows) EXPECT_EQ(hex(decode(row.bytes)), hex(row.codes)) << hex({row.bytes});
}

TEST(KeyDecoderTest, Utf8CharactersBecomeCodePageCodesOrNothing) {
    // The bytes C3 A9 carry the bits of U+00E9, é, whose code here is 0x82. A character without a
    // usable code gives no key at all, and a broken one loses only its bad bytes. Literals such as
    // "\xc3" "A" are split because A is a hex digit and would otherwise be read as part of the
    // escape.
    struct Row {
        std::string bytes;
        std::vector<std::string> codes;
    } rows[] = {
        {"\xc3\xa9", {"\x82"}},                 // é
        {"\xc3\x87", {"\x80"}},                 // Ç
        {"\xe2\x96\x92", {"\xb1"}},             // ▒
        {"\xc2\xa0", {"\xff"}},                 // no-break space
        {"\xe2\x82\xac", {}},                   // € is not in the code page
        {"\xf0\x9f\x98\x80", {}},               // an emoji
        {"\xe2\x98\xba", {}},                   // ☺ would be code 1, a control byte
        {"\xc3" "A", {"A"}},                    // a broken character
        {"\xa9" "b", {"b"}},                    // a stray continuation byte
        {"\xff\xfe" "c", {"c"}},                // bytes that begin nothing
        {"\xc3\xa9\xc3\xa9", {"\x82", "\x82"}},
        {"\xe2\x96", {}},                       // cut short: dropped at the timeout
    };
    for (const Row& row : rows) EXPECT_EQ(hex(decode(row.bytes)), hex(row.codes)) << hex({row.bytes});

    KeyDecoder decoder;
    // One character spread over three reads. It is complete at its last byte, so it can be taken
    // without a further wait.
    decoder.feed("\xe2");
    decoder.elapse(10);
    decoder.feed("\x96");
    decoder.elapse(10);
    decoder.feed("\x92");
    EXPECT_EQ(hex(take_all(decoder)), hex({"\xb1"}));
}

TEST(KeyDecoderTest, ClearDropsQueuedKeysAndHalfSequences) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b[");
    decoder.clear();
    EXPECT_FALSE(decoder.has_key());
    EXPECT_EQ(decoder.ms_until_timeout(), -1);
    // If clear had kept the pending "\x1b[", these two bytes would complete "\x1b[1~", which is
    // Home.
    decoder.feed("1~");
    EXPECT_EQ(hex(take_all(decoder)), hex({"1", "~"}));
}

// Key strings of terminfo entries, as infocmp shows them.
std::map<std::string, std::string> linux_terminfo() {
    // From kf11 to kf20 these are the same strings that the Linux rows of key_table list for
    // Shift+F1 to Shift+F10.
    return {{"kf1", "\x1b[[A"},  {"kf2", "\x1b[[B"},  {"kf3", "\x1b[[C"},  {"kf4", "\x1b[[D"},
            {"kf5", "\x1b[[E"},  {"kf6", "\x1b[17~"}, {"kf7", "\x1b[18~"}, {"kf8", "\x1b[19~"},
            {"kf9", "\x1b[20~"}, {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"}, {"kf12", "\x1b[24~"},
            {"kf13", "\x1b[25~"}, {"kf14", "\x1b[26~"}, {"kf15", "\x1b[28~"}, {"kf16", "\x1b[29~"},
            {"kf17", "\x1b[31~"}, {"kf18", "\x1b[32~"}, {"kf19", "\x1b[33~"}, {"kf20", "\x1b[34~"},
            {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"}, {"kcuu1", "\x1b[A"}, {"kbs", "\x7f"}};
}

std::map<std::string, std::string> cons25_terminfo() {
    // FreeBSD's console: twelve function keys CSI M .. CSI X, Shift adds twelve.
    std::map<std::string, std::string> strings;
    // 22 letters, M giving kf1, X kf12, Y kf13 and h kf22. With Shift adding twelve, kf13 to kf22
    // are Shift+F1 to Shift+F10, all that the suite needs.
    const std::string finals = "MNOPQRSTUVWXYZabcdefgh";
    for (std::size_t i = 0; i < finals.size(); ++i)
        strings["kf" + std::to_string(i + 1)] = std::string("\x1b[") + finals[i];
    strings["khome"] = "\x1b[H";
    strings["kend"] = "\x1b[F";
    strings["kpp"] = "\x1b[I";
    strings["knp"] = "\x1b[G";
    strings["kich1"] = "\x1b[L";
    strings["kdch1"] = "\x7f";
    return strings;
}

TEST(KeyDecoderTest, TerminfoAddsTheTerminalsOwnStrings) {
    KeyDecoder decoder;
    decoder.seed_from_terminfo(cons25_terminfo());
    struct Row {
        std::string bytes;
        std::string code;
    } rows[] = {
        {"\x1b[M", keys::f1},        {"\x1b[V", keys::f10},      {"\x1b[Y", keys::shift_f1},
        {"\x1b[Z", keys::shift_f2},  {"\x1b[h", keys::shift_f10}, {"\x1b[I", keys::page_up},
        {"\x1b[G", keys::page_down}, {"\x1b[L", keys::insert},
        {"\x7f", keys::backspace},   // kdch1 is 127 there, but 127 stays Backspace
        {"\x1bOP", keys::f1},        // the common forms are still known
    };
    for (const Row& row : rows)
        EXPECT_EQ(hex(decode(decoder, row.bytes)), hex({row.code})) << hex({row.bytes});
    // F11 and F12 of that console are F11 and F12, which choose nothing in the suite.
    EXPECT_EQ(hex(decode(decoder, "\x1b[W\x1b[X")), hex({keys::f11, keys::f12}));
}

// xterm-256color's function-key strings, as infocmp shows them: twelve keys, Shift adds 12.
std::map<std::string, std::string> xterm_terminfo() {
    // kf13 is CSI 1;2P, a form of Shift+F1 that the decoder already knows. That is where this
    // entry parts from the Linux one, whose kf13 is CSI 25~.
    std::map<std::string, std::string> strings = {
        {"kf1", "\x1bOP"},     {"kf2", "\x1bOQ"},     {"kf3", "\x1bOR"},     {"kf4", "\x1bOS"},
        {"kf5", "\x1b[15~"},   {"kf6", "\x1b[17~"},   {"kf7", "\x1b[18~"},   {"kf8", "\x1b[19~"},
        {"kf9", "\x1b[20~"},   {"kf10", "\x1b[21~"},  {"kf11", "\x1b[23~"},  {"kf12", "\x1b[24~"},
        {"kf13", "\x1b[1;2P"}, {"kf14", "\x1b[1;2Q"}, {"kf15", "\x1b[1;2R"}, {"kf16", "\x1b[1;2S"},
        {"kf17", "\x1b[15;2~"}, {"kf18", "\x1b[17;2~"}, {"kf19", "\x1b[18;2~"}, {"kf20", "\x1b[19;2~"},
        {"kf21", "\x1b[20;2~"}, {"kf22", "\x1b[21;2~"}, {"khome", "\x1bOH"},  {"kend", "\x1bOF"}};
    return strings;
}

TEST(KeyDecoderTest, TheSameBytesAreF11OrShiftF1AsTheTerminalsTerminfoSays) {
    // Both entries give kf11 as CSI 23~, yet the expected keys differ, F11 for xterm and Shift+F1
    // for Linux, so the kf11 string alone can't settle it. An empty map must leave the built-in
    // meaning, Shift+F1.
    struct Row {
        const char* terminal;
        std::map<std::string, std::string> strings;
        std::string bytes;
        std::string code;
    } rows[] = {
        {"xterm-256color", xterm_terminfo(), "\x1b[23~", keys::f11},
        {"xterm-256color", xterm_terminfo(), "\x1b[24~", keys::f12},
        {"xterm-256color", xterm_terminfo(), "\x1b[1;2P", keys::shift_f1},
        {"xterm-256color", xterm_terminfo(), "\x1b[1;2Q", keys::shift_f2},
        {"xterm-256color", xterm_terminfo(), "\x1b[25~", keys::shift_f3},  // not xterm's: kept
        {"linux", linux_terminfo(), "\x1b[23~", keys::shift_f1},
        {"linux", linux_terminfo(), "\x1b[24~", keys::shift_f2},
        {"linux", linux_terminfo(), "\x1b[1;2P", keys::shift_f1},
        {"no terminfo", {}, "\x1b[23~", keys::shift_f1},
        {"no terminfo", {}, "\x1b[24~", keys::shift_f2},
    };
    for (const Row& row : rows) {
        KeyDecoder decoder;
        decoder.seed_from_terminfo(row.strings);
        // Checks the lookup by whole sequence, and the next line the byte-by-byte path, so the two
        // can't drift apart.
        EXPECT_EQ(hex({decoder.key_for(row.bytes)}), hex({row.code})) << row.terminal << ":" << hex({row.bytes});
        EXPECT_EQ(hex(decode(decoder, row.bytes)), hex({row.code})) << row.terminal << ":" << hex({row.bytes});
    }
}

TEST(KeyDecoderTest, TerminfoNeverChangesAKnownSequence) {
    // Under the Linux entry kf13 is CSI 25~, which is Shift+F3 there, not Shift+F1.
    KeyDecoder decoder;
    decoder.seed_from_terminfo(linux_terminfo());
    EXPECT_EQ(hex(decode(decoder, "\x1b[25~")), hex({keys::shift_f3}));
    EXPECT_EQ(hex(decode(decoder, "\x1b[23~")), hex({keys::shift_f1}));
    EXPECT_EQ(hex(decode(decoder, "\x1b[1;2P")), hex({keys::shift_f1}));

    // Refused because these bytes already have a key. The return value reports that, and the old
    // meaning stays in place.
    EXPECT_FALSE(decoder.add_sequence("\x1bOP", keys::shift_f1));
    EXPECT_EQ(decoder.key_for("\x1bOP"), keys::f1);
}

TEST(KeyDecoderTest, OnlyCompleteEscapeSequencesCanBeAdded) {
    KeyDecoder decoder;
    // This is the beginning of "\x1b[1;2P", Shift+F1. A key stored under it would clash with the
    // longer sequence.
    EXPECT_FALSE(decoder.add_sequence("\x1b[1;2", keys::f1));  // unfinished
    EXPECT_FALSE(decoder.add_sequence("\x1bOPQ", keys::f1));   // a known key and a letter
    EXPECT_FALSE(decoder.add_sequence("\x7f", keys::del));     // not an escape sequence
    EXPECT_FALSE(decoder.add_sequence("\x1bx", keys::f1));     // Alt+x
    EXPECT_FALSE(decoder.add_sequence("", keys::f1));
    EXPECT_TRUE(decoder.add_sequence("\x1b[1;3P", keys::f1));
    // Accepting the sequence isn't enough: it must also decode from fed bytes afterwards.
    EXPECT_EQ(hex(decode(decoder, "\x1b[1;3P")), hex({keys::f1}));
}

TEST(KeyDecoderTest, KeypadInApplicationModeStillTypesDigits) {
    // Each letter's code is the typed character's plus 0x40: q is 0x71 and gives 0x31, "1"; n is
    // 0x6E and gives 0x2E, the point; M is 0x4D and gives 0x0D, Enter. The four keys arrive
    // without a pause, so each has to end at its third byte.
    EXPECT_EQ(hex(decode("\x1bOq\x1bOw\x1bOn\x1bOM")), hex({"1", "7", ".", keys::enter}));
}

}  // namespace
