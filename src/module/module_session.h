// The composition's session: the terminal session with the whole line state,
// from which it hands each tool its own part.
#pragma once

#include <span>

#include "module/line_state.h"
#include "termio/io_session.h"

namespace kesto {

struct ModuleSession : IoSession {
    LineState& state;

    ShellSession Shell() { return ShellSession{{*this}, state.shell}; }
};

// The line state that lives in a UDATA area. Invoke zeroes UDATA before use;
// the struct is trivially copyable and standard-layout, so it lives in those
// bytes as they are.
LineState& StateIn(std::span<uint8_t> udata);

// The session of one invocation whose line state lives in udata.
ModuleSession SessionFor(HostServices& host, HostMemory& memory, ModuleShared& shared, std::span<uint8_t> udata,
                         uint16_t imageSegment);

}  // namespace kesto
