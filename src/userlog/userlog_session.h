// The userlog editor's session: the terminal session with the editor's own
// per-line state.
#pragma once

#include "termio/io_session.h"
#include "userlog/userlog_state.h"

namespace kesto {

struct UserlogSession : IoSession {
    UserlogState& state;

    UserRecordView Record() { return state.recordBuffer.View(); }
};

}  // namespace kesto
