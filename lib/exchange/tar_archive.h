// Tar archives in the POSIX ustar format, written and read in memory: what tml backup
// packs (and checks by reading back) before gzip compresses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TarMember {
    std::string name;        // "tml/TML.CTL"; at most 100 characters
    std::string bytes;
    std::int64_t mtime = 0;  // seconds since 1970
    unsigned mode = 0644;
};

// The archive: a 512-byte header and the bytes padded to 512 for each member, then two
// blocks of zero bytes.
std::string tar_archive(const std::vector<TarMember>& members);

// The members of an archive; nothing when a header's checksum, magic or size is wrong
// or the archive ends early.
std::optional<std::vector<TarMember>> read_tar_archive(const std::string& archive);
