// Tar archives in the POSIX ustar format: what tml backup packs (and checks by reading
// back) before gzip compresses it. A member's header is made and read on its own, so that
// a backup streams its files through the archive a block at a time; whole archives are
// also written and read in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TarMember {
    std::string name;        // "tml/TML.CTL"; at most 100 characters
    std::string bytes;
    std::int64_t mtime = 0;  // seconds since 1970
    unsigned mode = 0644;
};

constexpr size_t tar_block = 512;

// A member's 512-byte header: its name, mode, size and time, the ustar magic and the
// checksum. The bytes follow, padded with zero bytes to a whole block.
std::string tar_header(const std::string& name, std::uint64_t size, std::int64_t mtime, unsigned mode);

// What a header block says: a member, the end of the archive (a block of zero bytes), or
// nothing when its checksum, magic or numbers are wrong.
struct TarHeader {
    bool end = false;
    std::string name;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    unsigned mode = 0;
};
std::optional<TarHeader> read_tar_header(std::string_view block);
// The bytes of a member of this size take in the archive, padding included.
std::uint64_t tar_padded_size(std::uint64_t size);

// The archive: a 512-byte header and the bytes padded to 512 for each member, then two
// blocks of zero bytes.
std::string tar_archive(const std::vector<TarMember>& members);

// The members of an archive; nothing when a header's checksum, magic or size is wrong
// or the archive ends early.
std::optional<std::vector<TarMember>> read_tar_archive(const std::string& archive);
