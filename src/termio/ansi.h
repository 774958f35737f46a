// ANSI cursor positioning and colour for the full-screen tools. Both send
// their sequence straight to the host from the line's own buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kesto {

struct IoSession;

// Attribute byte: bits 0-2 foreground, 3 bold, 4-6 background, 7 blink; the
// colour numbers are the ANSI ones. 0x07 is the terminal's plain state.
inline constexpr uint8_t kPlainAttribute = 0x07;

// Row and column counted from 0, both below 255: sends ESC [ row+1 ; col+1 H.
void MoveCursor(IoSession& s, uint8_t row, uint8_t column);

// The same sequence written at out (at most kCursorSequenceSize bytes, no
// terminator), for a tool that gathers its output; returns its length.
inline constexpr size_t kCursorSequenceSize = 10;
size_t CursorSequence(uint8_t* out, uint8_t row, uint8_t column);

// Sends the shortest SGR sequence that takes the terminal from
// s.input.referenceAttribute to the attribute, or nothing.
void SetColour(IoSession& s, uint8_t attribute);

}  // namespace kesto
