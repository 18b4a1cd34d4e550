/*
 * Packs named byte strings into a tar archive in memory and unpacks such an archive again. Both
 * directions work in 512-byte blocks: a header, then the member's bytes padded to a whole block.
 * Writing fills the header first and its checksum last; reading verifies the checksum before it
 * uses the size to find the next header. The numeric header fields pass through octal and
 * read_octal, and both directions share checksum.
 */
#include "exchange/tar_archive.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t block = 512;

// Digits are filled from the right, three bits at a time, so 0644 in a width of 8 becomes
// "0000644" and a zero byte. The value must fit in width - 1 octal digits.
void octal(std::string& header, size_t offset, size_t width, std::uint64_t value) {
    // width - 1 digits and a terminating zero byte.
    std::string digits(width - 1, '0');
    for (size_t i = width - 1; i-- > 0; value >>= 3) digits[i] = static_cast<char>('0' + (value & 7));
    header.replace(offset, width - 1, digits);
    header[offset + width - 1] = '\0';
}

// Skips blanks and zero bytes before the number and stops at the first one after it. A field
// without digits is an error. ok is cleared on failure but not set on success, so one flag can
// cover several calls.
std::uint64_t read_octal(const std::string& header, size_t offset, size_t width, bool* ok) {
    std::uint64_t value = 0;
    bool digit = false;
    for (size_t i = offset; i < offset + width; ++i) {
        char c = header[i];
        if (c == '\0' || c == ' ') {
            if (digit) break;
            continue;
        }
        if (c < '0' || c > '7') {
            *ok = false;
            return 0;
        }
        digit = true;
        value = (value << 3) | static_cast<std::uint64_t>(c - '0');
    }
    if (!digit) *ok = false;
    return value;
}

// The eight bytes of the checksum field count as blanks, so the sum is the same before and after
// the field is filled in. Bytes are added unsigned, as the format requires.
unsigned checksum(const std::string& header) {
    unsigned sum = 0;
    for (size_t i = 0; i < block; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum;
}

}  // namespace

std::string tar_archive(const std::vector<TarMember>& members) {
    std::string archive;
    for (const TarMember& member : members) {
        std::string header(block, '\0');
        header.replace(0, member.name.size(), member.name);
        octal(header, 100, 8, member.mode);
        octal(header, 108, 8, 0);
        octal(header, 116, 8, 0);
        octal(header, 124, 12, member.bytes.size());
        // octal takes an unsigned value, so a time before 1970 is stored as 0.
        octal(header, 136, 12, static_cast<std::uint64_t>(member.mtime < 0 ? 0 : member.mtime));
        header[156] = '0';
        // The length is given because the string contains a zero byte, at which a plain literal
        // would end.
        header.replace(257, 6, std::string("ustar\0", 6));
        header.replace(263, 2, "00");
        // The checksum field: six octal digits, a zero byte and a blank.
        octal(header, 148, 7, checksum(header));
        header[155] = ' ';
        archive += header;
        archive += member.bytes;
        // The outer remainder keeps a full block from being added when nothing is needed: 700
        // bytes get 324 of padding, 1024 or 0 bytes get none.
        archive.append((block - member.bytes.size() % block) % block, '\0');
    }
    archive.append(2 * block, '\0');
    return archive;
}

std::optional<std::vector<TarMember>> read_tar_archive(const std::string& archive) {
    std::vector<TarMember> members;
    size_t at = 0;
    for (;;) {
        if (at + block > archive.size()) return std::nullopt;
        std::string header = archive.substr(at, block);
        // One block of zero bytes ends the archive; what follows it is not looked at. Running out
        // of bytes before such a block is a failure.
        if (header.find_first_not_of('\0') == std::string::npos) return members;
        bool ok = true;
        unsigned stored = static_cast<unsigned>(read_octal(header, 148, 8, &ok));
        if (!ok || stored != checksum(header) || header.compare(257, 5, "ustar") != 0) return std::nullopt;
        std::uint64_t size = read_octal(header, 124, 12, &ok);
        std::uint64_t mtime = read_octal(header, 136, 12, &ok);
        unsigned mode = static_cast<unsigned>(read_octal(header, 100, 8, &ok));
        if (!ok || at + block + size > archive.size()) return std::nullopt;
        TarMember member;
        // A name of exactly 100 characters fills its field with no zero byte after it, hence the
        // upper limit.
        member.name = header.substr(0, std::min(header.find('\0'), size_t{100}));
        member.bytes = archive.substr(at + block, size);
        member.mtime = static_cast<std::int64_t>(mtime);
        member.mode = mode;
        members.push_back(member);
        // Rounds the size up to whole blocks: 700 bytes take 1024, so with the header the next one
        // starts 1536 bytes on.
        at += block + (size + block - 1) / block * block;
    }
}
