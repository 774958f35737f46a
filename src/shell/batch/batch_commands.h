// The batch commands GOTO, IF, ECHO, REM and PAUSE (batch_commands.cpp,
// cmd_if.cpp). IF, ECHO, REM and PAUSE work at the prompt as well.
#pragma once

#include "shell/loop/shell.h"
#include "shell/loop/shell_session.h"

namespace kesto {

Next CmdGoto(ShellSession& s);
Next CmdIf(ShellSession& s);
Next CmdEcho(ShellSession& s);
Next CmdRem(ShellSession& s);
Next CmdPause(ShellSession& s);

}  // namespace kesto
