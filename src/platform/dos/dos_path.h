// A DOS path as a caller passes it (ASCIIZ, "X:\DIR\NAME"), taken apart
// lexically: "." and ".." are resolved here and never rise above the root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_names.h"

namespace kesto::dos {

// DOS paths are at most 128 bytes with their terminating 0.
inline constexpr size_t kMaxPathBytes = 128;

struct DosPath {
    uint8_t drive = 0;  // 0 = A
    std::vector<Name83> directories;
    // The last name as written, for the function to take as a name or a
    // pattern; empty when the path names a directory (a root, a path
    // ending in ".", ".." or a backslash).
    std::string last;

    bool NamesDirectory() const { return last.empty(); }
};

// Error 3 for anything that is not a well-formed path (no terminator within
// 128 bytes, empty or misspelt names, control bytes), 15 for a drive letter
// that is not a letter.
Result<DosPath> ParseDosPath(const uint8_t* text, uint8_t currentDrive);

// The last name of a path for a function that takes no wildcards.
Result<Name83> PlainName(const std::string& last, DosError ifWildcards);

}  // namespace kesto::dos
