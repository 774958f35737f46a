// The hand-over between tools: the entry points of the console, the editor
// and the userlog editor, as the OPTDATA dispatch and the shell's CONSOLE,
// EDIT and ULEDIT call them. The composition (src/module) fills the table;
// a tool reaches another only through it.
#pragma once

#include <cstdint>

namespace kesto {

struct IoSession;

enum class ToolStart : uint8_t { FromOptData, FromShell };

// The editor's commandFlags bit that marks a start from OPTDATA: when the
// editor ends, control goes back to the dispatch, not to a shell prompt.
inline constexpr uint8_t kEditFromOptData = 0x02;

// How a report ended: left with a key, or with Ctrl-C, which the shell
// takes as a break.
enum class ReportEnd : uint8_t { Done, Break };

// An entry that is null is a tool this build does not have: handing over to
// it does nothing.
struct ToolEntries {
    // The remote console; returns when the operator leaves it.
    void (*runConsole)(IoSession& s, ToolStart start);
    // The editor on the 0-terminated argument text (the file name, then
    // /P or /W); false when it failed with its message shown.
    bool (*editFile)(IoSession& s, uint8_t commandFlags, const uint8_t* fileName);
    // The userlog editor; false when another line holds it.
    bool (*runUserlogEditor)(IoSession& s);
    // FILES: the open files of all lines, until the caller leaves it.
    ReportEnd (*showOpenFiles)(IoSession& s) = nullptr;
    // MEMORY: how the PC's memory is divided.
    void (*showMemory)(IoSession& s) = nullptr;
};

}  // namespace kesto
