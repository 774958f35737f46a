// The ending most refusals share: the message, then the prompt with no line
// break before it (the message ends its own line).
#pragma once

#include "shell/loop/shell.h"
#include "shell/loop/shell_session.h"
#include "termio/output.h"

namespace kesto {

inline Next ShowAndContinue(ShellSession& s, const char* message) {
    PrintConst(s, message);
    return Next::ContinueQuietly;
}

}  // namespace kesto
