// The who-is-on list, as the shell's WHO and the userlog editor's "*" show
// it: the list is the host's own, run for this caller.
#pragma once

#include "termio/io_session.h"

namespace kesto {

inline constexpr uint16_t kHostFunctionWhoIsOn = 50;

// Asks the host to show its list of logged-on callers to this caller, then
// ends the line.
void ShowWhoIsOn(IoSession& s);

}  // namespace kesto
