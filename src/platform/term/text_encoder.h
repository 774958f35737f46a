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

// Module text as the host prints it, encoded in the same pass: the text runs
// to its end byte, 0x00 for a message (which also ends the output line) or
// 0x80 for a prompt; a CR ends the output line, as CR LF when the caller
// takes line feeds; a backspace erases the character it steps back over.
// At most limit bytes are read. False, with nothing appended, when no end
// byte comes within them.
bool AppendPrintedText(const uint8_t* text, size_t limit, bool lineFeeds, const TextEncoding& encoding,
                       ByteBuffer& out);

}  // namespace kesto::term
