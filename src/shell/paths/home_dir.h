// The home directory a shell starts in, from the OPTDATA parameter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/loop/shell_session.h"

namespace kesto {

// Sets up homeDir from the parameter (upper case, paramLength bytes) and
// makes it the current drive and directory. A parameter that names no
// existing directory, and the cases where the parameter is not a directory
// (/B, /E), give the current directory of DOS's current drive. False when
// the parameter named a directory that is not there (the fallback is set).
bool SetUpHomeDir(ShellSession& s, const uint8_t* param, size_t paramLength);

}  // namespace kesto
