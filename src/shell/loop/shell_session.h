// The shell's session: the terminal session with the shell's own per-line
// state, which the composition keeps in UDATA and hands to the shell alone.
#pragma once

#include "shell/batch/batch_state.h"
#include "shell/copy/copy_state.h"
#include "shell/find/find_state.h"
#include "shell/loop/shell_state.h"
#include "shell/paths/path_state.h"
#include "termio/io_session.h"

namespace kesto {

inline constexpr int kPromptTextSize = 128;

struct ShellLineState {
    ShellState shell;
    PathState paths;
    CopyState copy;
    BatchState batch;
    FindState find;
    // The prompt text, kept in the caller's stored settings block.
    uint8_t promptText[kPromptTextSize + 2];
};

struct ShellSession : IoSession {
    ShellLineState& state;
};

}  // namespace kesto
