// Module text (CP437) in the bytes a line's terminal takes, made in one pass:
// the terminal's character set, each form feed as the terminal clears its
// screen, and on telnet the escapes of the network virtual terminal.
#pragma once

#include <cstdint>
#include <span>

#include "platform/memory/byte_buffer.h"
#include "platform/term/charset.h"
#include "platform/term/screen_clear.h"

namespace kesto::term {

struct TextEncoding {
    Charset charset = Charset::Utf8;
    ScreenClear clear = ScreenClear::Ansi;
    bool doubleIac = false;  // telnet: a 0xFF byte goes twice
    bool bareCrNul = false;  // telnet without BINARY: a CR not followed by LF is CR NUL
};

// Appends text as encoding says. Printable ASCII, the bulk of most text,
// goes over a block at a time; the other bytes one at a time.
void AppendEncodedText(std::span<const uint8_t> text, const TextEncoding& encoding, ByteBuffer& out);

}  // namespace kesto::term
