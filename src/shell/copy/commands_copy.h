// COPY and TYPE (cmd_copy.cpp, cmd_type.cpp).
#pragma once

#include "frame/session.h"
#include "shell/loop/shell.h"

namespace kesto {

Next CmdCopy(Session& s);
Next CmdType(Session& s);

}  // namespace kesto
