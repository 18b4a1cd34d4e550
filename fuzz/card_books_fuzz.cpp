// Arbitrary bytes as each of a vehicle's record-card books (.IDR, .INS, .LON, .TIR): every
// card reads with every field at its width, the live cards are in order within the book,
// the next card's place follows the last whole record, and a card written reads back as
// written while every other record and the book's whole length stay as they were (a card
// goes through the journal, which leaves nothing behind).
// links: tml_files
#include <cstdint>
#include <string>

#include "files/card_file.h"
#include "files/journal.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_fuzz_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8 * 1408) return 0;
    const CardLayout* const layouts[] = {&identification_layout(), &insurance_layout(), &loan_layout(), &tire_layout()};
    const CardLayout& layout = *layouts[data[0] % 4];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string name = "VAN" + std::string(layout.extension);
    write_file(name, input);
    const size_t length = static_cast<size_t>(layout.record_length);

    RecordFile book;
    CardBookOpen opened = open_card_book(book, card_book_name('C', "VAN     ", layout), layout);
    check(opened == CardBookOpen::opened || input.size() < length, "a book of a whole record opens");
    if (opened != CardBookOpen::opened) return 0;
    const long count = card_record_count(book);
    check(count == static_cast<long>(input.size() / length), "the whole records are the cards");
    for (long n = 1; n <= count; ++n) {
        Card card = read_card(book, layout, n);
        check(card.values.size() == layout.fields.size(), "a value for every field");
        for (size_t i = 0; i < card.values.size(); ++i)
            check(card.values[i].size() == static_cast<size_t>(layout.fields[i].at.width), "a field at its width");
    }
    long previous = 0;
    for (long n : live_card_positions(book)) {
        check(n > previous && n <= count, "live cards in order within the book");
        previous = n;
    }
    const long next = new_card_number(book);
    check(next == count + 1 || (next == 1 && count == 1), "the next card follows the last");

    Card card = blank_card(layout);
    for (size_t i = 0; i < card.values.size(); ++i) card.values[i] = std::string(card.values[i].size(), 'A' + i % 26);
    write_card(book, layout, next, card);
    Card back = read_card(book, layout, next);
    check(back.values == card.values && back.live() && back.number == next, "a card reads back as written");
    close_file(book);
    const std::string after = read_file(name);
    const size_t at = static_cast<size_t>(next - 1) * length;
    check(after.compare(0, at, input, 0, at) == 0, "a card written touches no card before it");
    check(after.size() == std::max(input.size(), at + length), "the book grows by a card at most");
    check(read_file("TML.JNL").empty(), "no journal left behind");
    return 0;
}
