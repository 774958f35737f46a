// The editor as the composition starts it: its session built from the line
// state, with the shell's path rules and DOS error report as its links.
#pragma once

#include <cstdint>

#include "module/module_session.h"

namespace kesto {

// The ToolEntries entry: EDIT with its arguments text.
bool EditFileEntry(IoSession& s, uint8_t commandFlags, const uint8_t* arguments);

// Abort: throws away a half-saved text.
void AbortEditFile(ModuleSession& s);

}  // namespace kesto
