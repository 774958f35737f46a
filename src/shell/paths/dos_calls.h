// The DOS services the shell's commands call are the frame's DOS client
// (directories, names, clock, version); the shell adds free space in bytes.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/dos_client.h"
#include "shell/loop/shell_session.h"
#include "termio/dos_error_text.h"

namespace kesto {

// Free bytes of a drive (letter A-Z): sectors per cluster x bytes per sector
// x free clusters, in 32 bits; nothing for a drive DOS does not know.
std::optional<uint32_t> FreeSpace(ShellSession& s, uint8_t letter);

}  // namespace kesto
