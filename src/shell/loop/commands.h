// The shell's command handlers. Each walks its arguments from ArgumentsOf
// with NextWord, or hands the walk to a parser of its own, and says how the
// loop goes on. A new command is a handler in its own file
// and one row in the command table.
#pragma once

#include "shell/loop/shell.h"
#include "shell/loop/shell_session.h"

namespace kesto {

// The shell itself (cmd_shell.cpp).
Next CmdHelp(ShellSession& s);
Next CmdCls(ShellSession& s);
Next CmdExit(ShellSession& s);

// Hand-overs to the other tools (cmd_handover.cpp).
Next CmdConsole(ShellSession& s);
Next CmdEdit(ShellSession& s);
Next CmdUlEdit(ShellSession& s);
Next CmdWho(ShellSession& s);
Next CmdFiles(ShellSession& s);
Next CmdMemory(ShellSession& s);

// Directory listing (cmd_dir.cpp).
Next CmdDir(ShellSession& s);

// Directories (cmd_directories.cpp).
Next CmdCd(ShellSession& s);
Next CmdMd(ShellSession& s);
Next CmdRd(ShellSession& s);

// Deleting and renaming files (cmd_delete.cpp, cmd_rename.cpp).
Next CmdDel(ShellSession& s);
Next CmdRen(ShellSession& s);
Next CmdMove(ShellSession& s);

// Version, prompt and clock (cmd_ver.cpp, cmd_prompt.cpp, cmd_clock.cpp).
Next CmdVer(ShellSession& s);
Next CmdPrompt(ShellSession& s);
Next CmdTime(ShellSession& s);
Next CmdDate(ShellSession& s);

// Host functions (cmd_host_functions.cpp).
Next CmdD(ShellSession& s);
Next CmdU(ShellSession& s);
Next CmdRemSysop(ShellSession& s);
Next CmdDoVorn(ShellSession& s);

}  // namespace kesto
