// The 39-character line a directory listing shows for one entry: name,
// extension, <DIR> or size, date and time in the country's formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/loop/shell_session.h"

namespace kesto {

inline constexpr size_t kDirEntryWidth = 39;
// Without a date only the name, extension and size columns are shown.
inline constexpr size_t kDirEntryUndatedWidth = 21;
// The columns a wide listing takes from each entry.
inline constexpr size_t kDirEntryNameWidth = 12;

// Builds the line for the entry in the line's search record into out (at
// least kDirEntryWidth + 1 bytes, 0-terminated) and returns its length.
size_t DirEntryLine(ShellSession& s, uint8_t* out);

}  // namespace kesto
