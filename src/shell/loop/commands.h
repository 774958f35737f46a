// The shell's command handlers. Each reads its arguments with NextArgument
// and says how the loop goes on. A new command is a handler in its own file
// and one row in the command table.
#pragma once

#include "frame/session.h"
#include "shell/loop/shell.h"

namespace kesto {

// The shell itself (cmd_shell.cpp).
Next CmdHelp(Session& s);
Next CmdCls(Session& s);
Next CmdExit(Session& s);

// Hand-overs to the other tools (cmd_handover.cpp).
Next CmdConsole(Session& s);
Next CmdEdit(Session& s);
Next CmdUlEdit(Session& s);

// Directory listing (cmd_dir.cpp).
Next CmdDir(Session& s);

// Directories (cmd_directories.cpp).
Next CmdCd(Session& s);
Next CmdMd(Session& s);
Next CmdRd(Session& s);

// Deleting and renaming files (cmd_delete.cpp, cmd_rename.cpp).
Next CmdDel(Session& s);
Next CmdRen(Session& s);
Next CmdMove(Session& s);

// Version, prompt and clock (cmd_ver.cpp, cmd_prompt.cpp, cmd_clock.cpp).
Next CmdVer(Session& s);
Next CmdPrompt(Session& s);
Next CmdTime(Session& s);
Next CmdDate(Session& s);

// Host functions (cmd_host_functions.cpp).
Next CmdD(Session& s);
Next CmdU(Session& s);
Next CmdRemSysop(Session& s);
Next CmdDoVorn(Session& s);

}  // namespace kesto
