// Line input: command mode with the DOS-style template (function keys and
// arrows copy from the previous line, control characters show as ^X, Ctrl-C
// breaks) and plain mode for answers to prompts. The typed text is left in
// s.input.lineBuffer (no terminator; blanks behind it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kesto {

struct IoSession;

enum class Echo : uint8_t { On, Off };

// Command mode, at most 128 characters. Returns the length of the accepted
// line, or nothing when Ctrl-C broke the input (the caller sets its break
// flag). With Echo::Off (the shell's ECHO OFF) nothing is echoed.
std::optional<uint8_t> InputCommandLine(IoSession& s, Echo echo = Echo::On);

// Plain mode: printable characters only, at most maxLength of them. Returns
// the length of the accepted line.
uint8_t InputLine(IoSession& s, uint8_t maxLength);

// The text of the line just read.
std::span<const uint8_t> InputText(const IoSession& s);

}  // namespace kesto
