// COPY and TYPE (cmd_copy.cpp, cmd_type.cpp).
#pragma once

#include "shell/loop/shell.h"
#include "shell/loop/shell_session.h"

namespace kesto {

Next CmdCopy(ShellSession& s);
Next CmdType(ShellSession& s);

}  // namespace kesto
