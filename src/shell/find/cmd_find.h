// FIND (and FF) name [/P] [/W]: every match of a name on a whole drive.
#pragma once

#include "shell/loop/shell.h"
#include "shell/loop/shell_session.h"

namespace kesto {

Next CmdFind(ShellSession& s);

}  // namespace kesto
