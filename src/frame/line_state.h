// The module's per-line state: one standard-layout struct placed at the start
// of the line's UDATA, composed of each subsystem's own fields.
#pragma once

#include <type_traits>

#include "frame/frame_state.h"
#include "frame/module_header.h"
#include "shell/batch/batch_state.h"
#include "shell/copy/copy_state.h"
#include "shell/find/find_state.h"
#include "shell/paths/path_state.h"
#include "shell/loop/shell_state.h"
#include "termio/input_state.h"
#include "termio/output_state.h"

namespace kesto {

struct LineState {
    FrameState frame;
    OutputState output;
    InputState input;
    PathState paths;
    ShellState shell;
    CopyState copy;
    BatchState batch;
    FindState find;
};

static_assert(std::is_standard_layout_v<LineState>);
static_assert(std::is_trivially_copyable_v<LineState>);
static_assert(sizeof(LineState) <= header::kUdataSize, "per-line state must fit in UDATA");

}  // namespace kesto
