// The shell's per-line state: the caller's rights from OPTDATA (the access
// level and home directory live with the path state), the command line being
// parsed and the loop's flags. What a command works on lives in its locals.
#pragma once

#include <cstdint>

#include "shell/paths/path_state.h"

namespace kesto {

struct ShellSession;
struct ToolEntries;

// A routine a command registers while it holds something that must be
// released if the caller drops (an open file); the shell's abort runs it.
using ShellAbortHook = void (*)(ShellSession&);

// featureMask bits: the command groups the caller may use.
inline constexpr uint8_t kFeatureEdit = 0x80;
inline constexpr uint8_t kFeatureConsole = 0x40;
inline constexpr uint8_t kFeatureUserlog = 0x20;
inline constexpr uint8_t kFeatureFiles = 0x10;
inline constexpr uint8_t kFeatureHostFunction = 0x08;
inline constexpr uint8_t kFeatureAll = 0xF8;

inline constexpr int kParseCopySize = 256;
inline constexpr int kMaxCommandLine = 128;
inline constexpr int kCommandNameLength = 8;
inline constexpr int kArgTextSize = kMaxCommandLine + 1;

struct ShellState {
    // Rights worked out from OPTDATA before the shell starts.
    uint8_t featureMask;
    bool oneShot;  // run the OPTDATA text as one command line (/B)
    // The tools the shell hands over to (console, editor, userlog editor);
    // set by the OPTDATA dispatch.
    const ToolEntries* tools;
    ShellAbortHook abortHook;
    // Closes a running batch file and clears the batch state; set while a
    // batch file is open.
    ShellAbortHook batchCloser;

    // The line the parser walks: a 0-terminated copy of the command line with
    // its letters as typed.
    uint8_t parseCopy[kParseCopySize];
    uint8_t commandName[kCommandNameLength];  // upper case, blank-padded
    uint16_t argPos;                          // where the next argument starts in parseCopy
    uint8_t argDelimiter;                     // 0 end of line, ' ' another argument, else that delimiter

    // Loop flags.
    bool batchActive;
    bool echoOff;    // ECHO OFF is in force: no prompt, no echo of typed lines
    bool breakSeen;  // a ^C has been seen and not yet dealt with
};

}  // namespace kesto
