// What the command loop and the commands need from the batch file
// processor: starting a batch file by name, its lines, the ^C question,
// closing it, and closing and reopening it around a host function.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/loop/shell_session.h"

namespace kesto {

// Inside a running batch file: deals with a pending ^C (asks whether to
// terminate the batch file).
void BatchBreakCheck(ShellSession& s);

// The next line of the running batch file, placed in lineBuffer: its
// length, or nothing when the file has ended (batchActive is then clear).
// A file ended by ^C and Y has shown the fresh prompt already.
struct BatchLine {
    std::optional<uint8_t> length;
    bool promptShown = false;
};
BatchLine ReadBatchLine(ShellSession& s);

// Tries to start the batch file that the command line names (its name in
// commandName or, for a path, the line itself); false when none starts.
bool StartBatchFile(ShellSession& s);

// Closes a running batch file and clears the batch state (EXIT).
void EndBatchFile(ShellSession& s);

// Closes the running batch file's handle while a host function runs; its
// read position stays.
void SuspendBatchFile(ShellSession& s);
// Reopens it; false when that failed (the DOS error report has been shown
// and the batch file has ended).
bool ResumeBatchFile(ShellSession& s);

}  // namespace kesto
