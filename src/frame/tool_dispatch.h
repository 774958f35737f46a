// Parses OPTDATA and runs the selected tool: the shell, the editor on one
// file, the userlog editor or the remote console.
#pragma once

#include <cstdint>

#include "frame/session.h"

namespace kesto {

enum class ToolStart : uint8_t { FromOptData, FromShell };

// The editor's commandFlags bit that marks a start from OPTDATA: when the
// editor ends, control goes back to the dispatch, not to a shell prompt.
inline constexpr uint8_t kEditFromOptData = 0x02;

// The tools the dispatch and the shell hand over to. An entry that is null
// is a tool this build does not have: handing over to it does nothing.
struct ToolEntries {
    // The remote console; returns when the operator leaves it.
    void (*runConsole)(Session& s, ToolStart start);
    // The editor on the file named by the shell's next argument (see
    // shell/arguments.h); false when it failed with its message shown.
    bool (*editFile)(Session& s, uint8_t commandFlags);
    // The userlog editor; false when another line holds it.
    bool (*runUserlogEditor)(Session& s);
};

// The tools of this build.
const ToolEntries& BuiltInTools();

// The dispatch Invoke runs: OPTDATA with the built-in tools.
void RunSelectedTool(Session& s);

// The same with the tools given (tests hand in their own).
void RunSelectedTool(Session& s, const ToolEntries& tools);

}  // namespace kesto
