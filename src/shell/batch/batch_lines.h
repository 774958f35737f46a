// Reading a batch file a character at a time through its 512-byte blocks,
// and building lines from it: CR, LF and their pairs end lines, tabs become
// spaces, %0 to %9 become the words of the line that started the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/loop/shell_session.h"
#include "termio/dos_error_text.h"

namespace kesto {

enum class LineEnd : uint8_t {
    Line,       // a line (possibly empty) and the position after its end
    EndOfFile,  // a NUL or ^Z, or the end of the data, with nothing before it
    Failed,     // a read failed; error holds the code
};

enum class Parameters : uint8_t { Keep, Expand };

struct BuiltLine {
    LineEnd end = LineEnd::Line;
    uint8_t length = 0;
    DosError error = DosError::None;
};

// Builds the line at the batch file's position into out (at least
// kMaxCommandLine + 1 bytes, 0-terminated), at most 128 characters; the
// position moves after the line end. The end of the file is met again by the
// next call.
BuiltLine BuildBatchLine(ShellSession& s, uint8_t* out, Parameters parameters);

// Forgets the block held, so the next read takes it from the file again.
void ForgetBatchBlock(ShellSession& s);

// Word n of the text, read as the argument parser reads words in the
// standard set; empty when there is no such word. Copies at most room - 1
// characters into out (0-terminated) and returns the length.
size_t WordOf(const uint8_t* text, int n, uint8_t* out, size_t room);

}  // namespace kesto
