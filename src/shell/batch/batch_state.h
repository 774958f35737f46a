// Per-line state of the batch file processor. Whether a batch file runs,
// ECHO OFF and a pending ^C are the command loop's flags (ShellState).
#pragma once

#include <cstdint>

#include "shell/loop/shell_state.h"
#include "shell/paths/path_state.h"

namespace kesto {

inline constexpr uint16_t kBatchBlockSize = 512;

struct BatchState {
    uint16_t batchHandle;  // 0 = none (closed, or closed around a host function)
    uint16_t batchBlock;   // the 512-byte block holding the next character
    uint16_t batchOffset;  // the next character within it, 0 to 512
    PathBuffer batchPath;  // kept to reopen the file after a host function
    // The command line that started the batch file, from its first
    // non-space character, for %0 to %9.
    uint8_t invokingLine[kMaxCommandLine + 1];
    uint8_t batchBuffer[kBatchBlockSize];
    uint16_t loadedBlock;  // the block batchBuffer holds, when blockLoaded
    bool blockLoaded;
};

}  // namespace kesto
