// The parts of COPY that its files share: moving one source's bytes, the
// printer's side, and closing and cleaning up (also the abort hook).
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/copy/copy_arguments.h"
#include "shell/copy/type_text.h"
#include "shell/loop/shell.h"
#include "shell/loop/shell_session.h"
#include "termio/dos_error_text.h"

namespace kesto {

enum class SourceSpec : uint8_t {
    File,     // a file, or a pattern or directory whose matches are copied
    Device,   // a device (only CON may be read)
    Missing,  // nothing of that name
    Stopped,  // refused: the message has been shown
};

// One source argument made into a path and classified.
struct SourceArgument {
    SourceSpec spec = SourceSpec::Stopped;
    PathBuffer pattern{};    // the built path; with wild, a pattern of the files to copy
    bool ascii = false;      // stop at its first ^Z
    bool modeGiven = false;  // /A, /B or /V was given for it
    bool wild = false;       // its path is a pattern whose matches are copied
    bool device = false;     // it is a device (CON)
};

// Builds one source argument's path, takes its /A /B /V mode and classifies
// it; refusals are shown.
SourceArgument ReadSourceSpec(ShellSession& s, const CopySource& source);

// Copies every source once the first source and the destination are read;
// the further sources of a "+" list are read as their turn comes.
Next CopySources(ShellSession& s, const CopyArguments& args, const SourceArgument& first);

// Cleanup, then the prompt without a line break.
Next StopCopy(ShellSession& s);
// The message, then StopCopy.
Next RefuseCopy(ShellSession& s, const char* message);

// Moves a source, open in sourceHandle unless it is CON, from its path to
// the destination. False when it stopped (an error report, "^C\r" or a
// printer abort has been shown).
bool TransferSource(ShellSession& s, const SourceArgument& source, const uint8_t* path);

// Copies the source's bytes unchanged into the destination (the first
// source of a list that is appended to). False after the error report.
bool CopyRawSource(ShellSession& s, const uint8_t* path);

// Sends a chunk to the open printer line by line, asking "Abort, Retry, or
// Fail?" when the printer reports a fault.
TextResult PrintToPrinter(ShellSession& s, const uint8_t* chunk, size_t length, TextMode mode);

// Closes the destination: a ^Z first under /A; one still marked created by
// this COPY is removed, otherwise it is put in place. The error that kept a
// finished destination from being put in place, if any.
DosError CloseDestination(ShellSession& s);

// Closes the source, closes the destination as above, removes the abort hook
// and closes the printer. Also the abort hook itself.
void CopyCleanup(ShellSession& s);

// Whether two full paths are the same text.
bool SamePath(const uint8_t* a, const uint8_t* b);

}  // namespace kesto
