// Text output through the host, with blank trimming, piece splitting and the
// output interruption protocol. Texts end at 0x00 (a message: trailing blanks
// go and the output line ends) or 0x80 (a prompt: blanks stay, cursor stays).
#pragma once

#include <cstddef>
#include <cstdint>

#include "termio/io_session.h"

namespace kesto {

// Thrown by the module's unwinding entry; caught at the resume point of the
// tool that installed the output hook.
struct OutputInterrupted {
    uint16_t resumePoint;
    uint8_t key;
};

void PrintConst(IoSession& s, const char* text);
void PrintConst(IoSession& s, const uint8_t* text);
void PrintData(IoSession& s, const uint8_t* text);
// A text built in place: a tool that collects a long text a byte at a time
// builds it straight in the staging buffer, up to kStagedTextRoom bytes (its
// terminator goes behind them), and prints it with PrintStaged, which spares
// copying it there. Every other print reuses the buffer, so the text is
// printed before anything else is.
inline constexpr size_t kStagedTextRoom = kStagingBufferSize - 1;
inline uint8_t* StagedText(IoSession& s) { return s.output.stagingBuffer; }
// Prints the first length bytes of the staging buffer as PrintData prints a
// text of that length ending in 0x80; none of them is 0x00 or 0x80. The
// builder knows that the first plain bytes hold no "\r" or form feed, which
// spares looking at them again.
void PrintStaged(IoSession& s, size_t length, size_t plain);
// PrintStaged of the first length bytes, none of them a "\r" or form feed,
// and a "\r" after them: the "\r" and the pieces' ends are written here, over
// whatever the buffer holds from length on. length + 1 is within
// kStagedTextRoom. The bytes were copied into the buffer from line, where
// the blanks at their end are looked for.
void PrintStagedLine(IoSession& s, const uint8_t* line, size_t length);
void PrintChar(IoSession& s, uint8_t c);
void PrintNewLine(IoSession& s);
void PrintBackspace(IoSession& s);
void ClearScreen(IoSession& s);
// Sends the clear-screen text the host's information table names, as is;
// false when the host has none.
bool SendHostClearText(IoSession& s);
void EndHookedOutput(IoSession& s);

// Installs a tool's interruption hook before hooked output.
void InstallOutputHook(IoSession& s, OutputHook hook);

// A hook that interrupts on Ctrl-C only, as the paging listings use.
bool CtrlCHook(IoSession& s, uint16_t key);

}  // namespace kesto
