// The session the terminal routines take: the frame's session with the
// line's output and input state. Every tool's session extends it.
#pragma once

#include "frame/session.h"
#include "termio/input_state.h"
#include "termio/output_state.h"

namespace kesto {

struct IoSession : Session {
    OutputState& output;
    InputState& input;
};

}  // namespace kesto
