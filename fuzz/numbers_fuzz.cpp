// Field texts of any bytes (a damaged record, a stray editor) through the number reader,
// and the values read, as well as raw doubles of every bit pattern, through the stored text
// form and every picture the screens, printouts and reports use.
// links: tml_core
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/numbers.h"

namespace {

const char* const pictures[] = {
    "####",     "######",      "###.#",        "###.##",     "######.#",      "#####,.#",
    "#####,.##", "########,.#", "#########,.#", "$$####,.##", "$$#######,.##", "$$########,.##"};

void check(bool condition) {
    if (!condition) std::abort();
}

void show_everywhere(double value) {
    for (const char* picture : pictures) {
        std::string shown = format_picture(picture, value);
        check(!shown.empty());
        if (shown[0] != '%') check(shown.size() == std::strlen(picture));
        check(shown.back() != ' ');
    }
    std::string text = number_to_text(value);
    check(text.size() >= 2 && (text[0] == ' ' || text[0] == '-') && text.back() != ' ');
    double back = text_to_number(text);
    check(std::isfinite(back));
    if (std::isfinite(value)) check(std::fabs(back - value) <= std::fabs(value) * 1e-15);
    try {
        round_to_int(value);
    } catch (const TmlError&) {
    }
    try {
        to_single(value);
    } catch (const TmlError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = text_to_number(text);
    check(std::isfinite(value));
    show_everywhere(value);
    if (size >= 8) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        show_everywhere(raw);
    }
    try {
        int number = bytes_to_int16(text);
        check(number >= -32768 && number <= 32767);
        check(bytes_to_int16(int16_to_bytes(number)) == number);
    } catch (const TmlError&) {
        check(size < 2);
    }
    return 0;
}
