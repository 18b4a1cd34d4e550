/*
 * Writes and reads tar headers, and whole archives held in memory. Each member is a header block,
 * its bytes and zero padding, so the next header starts on a block boundary. tar_archive builds on
 * tar_header, and read_tar_archive advances by the sizes that read_tar_header reports, giving up
 * on the whole archive at the first inconsistency.
 */
#include "exchange/tar_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t block = tar_block;

void octal(std::string& header, size_t offset, size_t width, std::uint64_t value) {
    // width - 1 digits and a terminating zero byte.
    std::string digits(width - 1, '0');
    // Fills from the right, three bits a digit: mode 0644 in width 8 becomes "0000644". The value
    // must fit, since higher bits are dropped; the 11 digits of the size field hold anything below
    // 8 GiB.
    for (size_t i = width - 1; i-- > 0; value >>= 3) digits[i] = static_cast<char>('0' + (value & 7));
    header.replace(offset, width - 1, digits);
    header[offset + width - 1] = '\0';
}

// Leading blanks and zero bytes are skipped, and the first one after a digit ends the number. *ok
// is only ever set to false, so several calls can share one flag.
std::uint64_t read_octal(std::string_view header, size_t offset, size_t width, bool* ok) {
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

// The checksum's own eight bytes count as blanks, so the sum is the same before the field is
// filled and when it is verified.
unsigned checksum(std::string_view header) {
    unsigned sum = 0;
    for (size_t i = 0; i < block; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum;
}

}  // namespace

std::string tar_header(const std::string& name, std::uint64_t size, std::int64_t mtime, unsigned mode) {
    std::string header(block, '\0');
    // The name may take 100 bytes at most, because the mode starts at offset 100.
    header.replace(0, name.size(), name);
    octal(header, 100, 8, mode);
    octal(header, 108, 8, 0);
    octal(header, 116, 8, 0);
    octal(header, 124, 12, size);
    octal(header, 136, 12, static_cast<std::uint64_t>(mtime < 0 ? 0 : mtime));
    header[156] = '0';
    header.replace(257, 6, std::string("ustar\0", 6));
    header.replace(263, 2, "00");
    // The checksum field: six octal digits, a zero byte and a blank.
    octal(header, 148, 7, checksum(header));
    header[155] = ' ';
    return header;
}

std::optional<TarHeader> read_tar_header(std::string_view header) {
    if (header.size() != block) return std::nullopt;
    TarHeader read;
    // Tested first because a zero block has no checksum digits and would be refused below.
    if (header.find_first_not_of('\0') == std::string_view::npos) {
        read.end = true;
        return read;
    }
    bool ok = true;
    unsigned stored = static_cast<unsigned>(read_octal(header, 148, 8, &ok));
    if (!ok || stored != checksum(header) || header.compare(257, 5, "ustar") != 0) return std::nullopt;
    read.size = read_octal(header, 124, 12, &ok);
    read.mtime = static_cast<std::int64_t>(read_octal(header, 136, 12, &ok));
    read.mode = static_cast<unsigned>(read_octal(header, 100, 8, &ok));
    if (!ok) return std::nullopt;
    // A name of exactly 100 characters has no zero byte after it, so the length is capped.
    read.name = std::string(header.substr(0, std::min(header.find('\0'), size_t{100})));
    return read;
}

std::uint64_t tar_padded_size(std::uint64_t size) { return (size + block - 1) / block * block; }

std::string tar_archive(const std::vector<TarMember>& members) {
    std::string archive;
    for (const TarMember& member : members) {
        archive += tar_header(member.name, member.bytes.size(), member.mtime, member.mode);
        archive += member.bytes;
        // The outer remainder avoids a needless extra block: 700 bytes get 324 of padding, 1024
        // get none.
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
        std::optional<TarHeader> header = read_tar_header(std::string_view(archive).substr(at, block));
        if (!header) return std::nullopt;
        if (header->end) return members;
        // The check above guarantees that the subtraction cannot wrap, and a huge size cannot
        // overflow a sum.
        if (header->size > archive.size() - at - block) return std::nullopt;
        TarMember member;
        member.name = header->name;
        member.bytes = archive.substr(at + block, header->size);
        member.mtime = header->mtime;
        member.mode = header->mode;
        members.push_back(member);
        at += block + tar_padded_size(header->size);
    }
}
