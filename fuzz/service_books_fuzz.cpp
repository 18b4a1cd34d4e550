// Arbitrary bytes as a vehicle's .SRV, .REM, .MNT and .GAS: the due list must be worked out
// without harm from any of them, its printed lines must stay within the 79 columns of a
// page line (so that a damaged number cannot lengthen a page), and an add must land after
// the last whole record (or on the placeholder) without touching the others.
// links: tml_report
#include <cstdint>
#include <string>

#include "core/dates.h"
#include "files/service_book_file.h"
#include "fuzz_home.h"
#include "ledger/due_list.h"
#include "report/due_report.h"

namespace {

struct PageLines : TextOutput {
    int lines = 0;
    size_t column = 0;
    void write_text(std::string_view text) override {
        column += text.size();
        check(column <= 79, "a printed line fits the page");
    }
    void write_number(std::string_view pictured) override { write_text(pictured); }
    void new_line() override {
        ++lines;
        column = 0;
    }
    void tab_to(int to) override {
        if (static_cast<int>(column) >= to) new_line();
        column = static_cast<size_t>(to - 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_fuzz_home();
    set_today(Date{2024, 6, 1});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 128) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    // The same bytes in every book and log: each reads them by its own layout.
    for (const char* name : {"VAN-2.SRV", "VAN-2.REM", "VAN-2.MNT", "VAN-2.GAS"}) write_file(name, input);

    DueList list = read_due_list('C', "VAN-2");
    PageLines out;
    print_due_report(out, list, "TARNWICK HAULAGE", "VAN-2");
    check(out.lines > 0 && out.lines % 66 == 0, "whole pages of 66 lines");
    check(count_due(list.items) <= static_cast<int>(list.items.size()), "no more due than listed");

    RecordFile book;
    check(open_service_book(book, "C:VAN-2.SRV"), "an existing book opens");
    long whole = static_cast<long>(size) / 128;
    long n = new_book_record_number(book);
    check(n == whole + 1 || (n == 1 && whole == 1 && input[4] == '1') || (n == 1 && whole == 0), "the add's place");
    if (n <= 32767) {
        ServiceLine line;
        line.code = 'G';
        line.text = "OIL";
        line.miles = typed_number_text(3000, 5);
        line.months = typed_number_text(6, 2);
        write_service_line(book, n, line);
        std::string after = read_file("VAN-2.SRV");
        check(after.compare(0, static_cast<size_t>(n - 1) * 128, input, 0, static_cast<size_t>(n - 1) * 128) == 0,
              "an add touches no other record");
        check(read_service_line(book, n).number == n, "numbered by place");
    }
    close_file(book);
    return 0;
}
