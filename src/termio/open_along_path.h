// Opening a file by name or along the VORNPATH= directories.
#pragma once

#include <cstdint>

#include "termio/block_file.h"

namespace kesto {

// Opens name (0-terminated) for reading and writing as given; when that finds
// no file or path, tries each directory of searchPathValue in turn. Other
// errors end the search; with no directory left the error is FileNotFound.
DosResult<uint16_t> OpenAlongPath(Session& s, const uint8_t* name);

}  // namespace kesto
