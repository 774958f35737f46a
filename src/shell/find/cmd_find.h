// FIND (and FF) name [/P] [/W]: every match of a name on a whole drive.
#pragma once

#include "frame/session.h"
#include "shell/loop/shell.h"

namespace kesto {

Next CmdFind(Session& s);

}  // namespace kesto
