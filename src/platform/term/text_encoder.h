// Module text (CP437) in the bytes a line's terminal takes, made in one pass:
// the terminal's character set, each form feed as the terminal clears its
// screen, and on telnet the escapes of the network virtual terminal.
#pragma once

#include <cstdint>
#include <span>

#include "platform/memory/ascii.h"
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

// How far AppendPlainLine looks for a line's end, and how many bytes it
// must be allowed to read.
inline constexpr size_t kPlainLineMost = 256;
inline constexpr size_t kPlainLineLimit = kPlainLineMost + 2;

// The usual piece printed, a line of printable ASCII (the same bytes in
// every encoding) ended by its CR and then the 0x80, appended as
// AppendPrintedText would, the short way: the line a block at a time, then
// CR LF, or for a caller without line feeds a CR (CR NUL where a bare CR
// takes one). Inline, as it runs for nearly every line of output. False,
// with nothing appended, for any other text and when limit is below
// kPlainLineLimit.
inline bool AppendPlainLine(const uint8_t* text, size_t limit, bool lineFeeds, const TextEncoding& encoding,
                            ByteBuffer& out) {
    if (limit < kPlainLineLimit) return false;
    uint8_t* const room = out.Room(kPlainLineLimit);
    size_t run = 0;
#if defined(__SSE2__)
    // The line's end is told from the block it stops in, as it was loaded,
    // without reading its bytes again one by one.
    for (;; run += 16) {
        if (run == kPlainLineMost) return false;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + run));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(room + run), block);
        const auto stops = static_cast<uint32_t>(_mm_movemask_epi8(scan::Unprintable(block)));
        if (stops == 0) continue;
        const uint32_t first = stops & (0 - stops);
        const auto crs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
        const auto ends =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0x80)))));
        if ((crs & first) == 0) return false;
        if (first == 0x8000 ? text[run + 16] != 0x80 : (ends & (first << 1)) == 0) return false;
        run += scan::Lowest(stops);
        break;
    }
#else
    run = CopyPrintableAsciiRun(text, kPlainLineMost, room);
    if (text[run] != '\r' || text[run + 1] != 0x80) return false;
#endif
    room[run] = '\r';
    room[run + 1] = lineFeeds ? '\n' : 0;
    out.Commit(run + 1 + static_cast<size_t>(lineFeeds || encoding.bareCrNul));
    return true;
}

// AppendPrintedText for any text, the plain line included.
bool AppendAnyPrintedText(const uint8_t* text, size_t limit, bool lineFeeds, const TextEncoding& encoding,
                          ByteBuffer& out);

// Module text as the host prints it, encoded in the same pass: the text runs
// to its end byte, 0x00 for a message (which also ends the output line) or
// 0x80 for a prompt; a CR ends the output line, as CR LF when the caller
// takes line feeds; a backspace erases the character it steps back over.
// At most limit bytes are read. False, with nothing appended, when no end
// byte comes within them. Inline, so that a plain line takes its short way
// where the text is sent.
inline bool AppendPrintedText(const uint8_t* text, size_t limit, bool lineFeeds, const TextEncoding& encoding,
                              ByteBuffer& out) {
    return AppendPlainLine(text, limit, lineFeeds, encoding, out) ||
           AppendAnyPrintedText(text, limit, lineFeeds, encoding, out);
}

}  // namespace kesto::term
