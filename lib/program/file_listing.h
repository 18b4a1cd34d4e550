// The file listing of the drive setup: the matching files of a drive's directory shown as
// DOS directory entries.
#pragma once

#include <string_view>

#include "screen/console.h"

// Writes the matching files of the current directory to the screen as "NAME    .EXT"
// entries; no match is "File not found".
void list_files(Console& console, std::string_view name);
