#include "platform/term/text_encoder.h"

#include <algorithm>

#include "platform/memory/ascii.h"

namespace kesto::term {
namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';
constexpr uint8_t kIac = 0xFF;
constexpr uint8_t kMessageEnd = 0x00;
constexpr uint8_t kPromptEnd = 0x80;
// The most one byte can become: the ANSI clear for a form feed.
constexpr size_t kMostPerByte = kAnsiClear.size();
// Printable runs are copied a piece at a time, so the room asked for stays
// small however far the text may reach.
constexpr size_t kPiece = 256;

// A CR; bareNul when no LF follows it (telnet sends a bare CR as CR NUL).
uint8_t* PutCr(bool bareNul, const TextEncoding& encoding, uint8_t* at) {
    *at++ = kCr;
    if (bareNul && encoding.bareCrNul) *at++ = 0;
    return at;
}

// One byte that is not printable ASCII, other than the CR.
uint8_t* PutOther(uint8_t byte, const TextEncoding& encoding, uint8_t* at) {
    if (byte == kFormFeed && encoding.clear == ScreenClear::Ansi)
        return std::copy(kAnsiClear.begin(), kAnsiClear.end(), at);
    if (encoding.charset == Charset::Utf8) {
        const Utf8Form& form = kCp437Utf8[byte];
        return std::copy_n(form.bytes.begin(), form.length, at);
    }
    *at++ = byte;
    if (byte == kIac && encoding.doubleIac) *at++ = kIac;
    return at;
}

// Encodes text, at most n bytes: printable runs a block at a time, each
// other byte through put(byte, i, at, end), which returns past what it
// wrote and sets end when the byte ends the text. Room for a whole piece at
// its most is made once, and written through a pointer. Returns where it
// ended: n, or the index of the byte that ended it.
template <class Put>
size_t Encode(const uint8_t* text, size_t n, ByteBuffer& out, Put put) {
    size_t i = 0;
    while (i < n) {
        const size_t end = i + std::min(n - i, kPiece);
        uint8_t* const start = out.Room((end - i) * kMostPerByte);
        uint8_t* at = start;
        while (i < end) {
            const size_t run = CopyPrintableAsciiRun(text + i, end - i, at);
            at += run;
            i += run;
            // The others one at a time, up to the next printable run.
            for (; i < end && scan::IsUnprintable(text[i]); ++i) {
                bool ended = false;
                at = put(text[i], i, at, ended);
                if (ended) {
                    out.Commit(static_cast<size_t>(at - start));
                    return i;
                }
            }
        }
        out.Commit(static_cast<size_t>(at - start));
    }
    return n;
}

}  // namespace

void AppendEncodedText(std::span<const uint8_t> text, const TextEncoding& encoding, ByteBuffer& out) {
    const uint8_t* p = text.data();
    const size_t n = text.size();
    Encode(p, n, out, [&](uint8_t byte, size_t i, uint8_t* at, bool&) {
        if (byte == kCr) return PutCr(i + 1 == n || p[i + 1] != kLf, encoding, at);
        return PutOther(byte, encoding, at);
    });
}

bool AppendAnyPrintedText(const uint8_t* text, size_t limit, bool lineFeeds, const TextEncoding& encoding,
                          ByteBuffer& out) {
    const size_t start = out.size();
    const size_t first = std::min(limit, kPiece);
    const size_t run = CopyPrintableAsciiRun(text, first, out.Room(first));
    out.Commit(run);
    if (run < limit && text[run] == kPromptEnd) return true;
    if (run == limit) {
        out.CutTo(start);
        return false;
    }
    text += run;
    limit -= run;
    auto lineEnd = [&](bool last, size_t i, uint8_t* at) {
        if (!lineFeeds) return PutCr(last || i + 1 == limit || text[i + 1] != kLf, encoding, at);
        *at++ = kCr;
        *at++ = kLf;
        return at;
    };
    const size_t stop = Encode(text, limit, out, [&](uint8_t byte, size_t i, uint8_t* at, bool& end) {
        switch (byte) {
            case kPromptEnd: end = true; return at;
            case kMessageEnd:
                // The end of a message ends the output line too.
                end = true;
                return lineEnd(true, i, at);
            case kCr: return lineEnd(false, i, at);
            case kBackspace:
                // The host's backspace is destructive, as on the PC's own
                // screen: the character it steps back over is erased.
                *at++ = kBackspace;
                *at++ = ' ';
                *at++ = kBackspace;
                return at;
            default: return PutOther(byte, encoding, at);
        }
    });
    if (stop == limit) out.CutTo(start);
    return stop < limit;
}

}  // namespace kesto::term
