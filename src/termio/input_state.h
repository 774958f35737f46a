// Per-line fields of key input, the line input editor and the ANSI
// primitives.
#pragma once

#include <cstdint>

#include "platform/memory/fixed_text.h"

namespace kesto {

inline constexpr int kLineBufferSize = 256;
inline constexpr int kTemplateLength = 128;
inline constexpr uint8_t kCommandLineLength = 128;

struct InputState {
    // The line being typed: blanks when input starts, then the typed text
    // from its start; no terminator.
    uint8_t lineBuffer[kLineBufferSize];
    uint8_t lineLength;
    // The previous command line, 0-terminated; kept for the whole invocation.
    FixedText<kTemplateLength + 1> templateText;
    uint8_t templatePos;  // the template character the next copy key takes
    uint8_t insertMode;   // 0 typing overwrites the template position, 1 insert
    uint8_t maxLength;
    uint8_t commandMode;

    // The colour state SetColour computes from; a tool may set it (the editor
    // sets 0xFF when it starts). SetColour never changes it.
    uint8_t referenceAttribute;
};

}  // namespace kesto
