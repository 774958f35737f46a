// The batch commands GOTO, IF, ECHO, REM and PAUSE (batch_commands.cpp,
// cmd_if.cpp). IF, ECHO, REM and PAUSE work at the prompt as well.
#pragma once

#include "frame/session.h"
#include "shell/loop/shell.h"

namespace kesto {

Next CmdGoto(Session& s);
Next CmdIf(Session& s);
Next CmdEcho(Session& s);
Next CmdRem(Session& s);
Next CmdPause(Session& s);

}  // namespace kesto
