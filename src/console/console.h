// The remote console: a live full-screen picture of every line of the host
// and of its load, redrawn only where it changed.
#pragma once

#include "console/console_session.h"

namespace kesto {

// The whole console; returns when the operator leaves it with Esc.
void RunConsole(ConsoleSession& s);
// When the line's invocation is aborted: a shutdown that is only pending is
// cancelled, so the other lines do not stay marked down.
void AbortConsole(ConsoleSession& s);

}  // namespace kesto
