// The shell's prompt: promptText expanded from its $ codes.
#pragma once

#include "shell/loop/shell_session.h"

namespace kesto {

// Expands promptText and shows it as a prompt. $Q "=", $$ "$", $T the
// time, $D the day name and date, $P the current directory, $V the
// version, $N the current drive, $G ">", $L "<", $B "|", $_ a line break,
// $E escape, $H backspace; a "$" before anything else is dropped.
void ShowPrompt(ShellSession& s);

}  // namespace kesto
