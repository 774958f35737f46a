#include "termio/output.h"

#include <algorithm>
#include <array>

#include "platform/memory/ascii.h"

namespace kesto {

namespace {

constexpr uint8_t kCr = '\r';
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kPromptEnd = 0x80;
constexpr uint8_t kMessageEnd = 0x00;

void SetCallback(IoSession& s) {
    uint16_t entry = s.output.outputHook != nullptr ? header::kOutputCallbackEntry : 0;
    s.memory.SetWord(s.Header(header::kOutputCallback), entry);
}

// Moves a line break or end back over the blanks standing directly before it.
size_t TrimBlanks(const uint8_t* piece, size_t length) {
    while (length > 0 && piece[length - 1] == ' ') --length;
    return length;
}

// Puts a line's CR at end and the 0x80 of its piece after it. The line was
// copied into the staging buffer a block at a time, and the host reads it
// the same way: a byte stored into a block that was just stored whole
// holds up the next reading of that whole block until both stores have gone
// to memory, so the two bytes go into their block, where they share one,
// with one block store.
void PutLineEnd(uint8_t* staging, size_t end) {
#if defined(__SSE2__)
    // Zeros but for two bytes at 16 and 17: a block read from 16 - lane on
    // has them at lane and lane + 1.
    constexpr auto TwoAt16 = [](uint8_t first, uint8_t second) {
        std::array<uint8_t, 32> bytes{};
        bytes[16] = first;
        bytes[17] = second;
        return bytes;
    };
    alignas(16) static constexpr std::array<uint8_t, 32> kEndBytes = TwoAt16(kCr, kPromptEnd);
    alignas(16) static constexpr std::array<uint8_t, 32> kEndPlaces = TwoAt16(0xFF, 0xFF);
    const size_t block = end & ~size_t{15};
    const size_t lane = end - block;
    if (lane < 15) {
        auto* at = reinterpret_cast<__m128i*>(staging + block);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kEndBytes.data() + 16 - lane));
        const __m128i places = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kEndPlaces.data() + 16 - lane));
        _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(places, _mm_loadu_si128(at)), bytes));
        return;
    }
#endif
    staging[end] = kCr;
    staging[end + 1] = kPromptEnd;
}

// Copies the bytes up to the next that ends a piece of text on its way to
// the host; to has room for length bytes.
size_t CopyRunBeforePieceEnd(const uint8_t* text, size_t length, uint8_t* to) {
    return CopyRunBeforeAnyOf<kCr, kFormFeed, kPromptEnd, kMessageEnd>(text, length, to);
}

// The text is length bytes before its terminator (text[length]).
void PrintText(IoSession& s, const uint8_t* text, size_t length) {
    SetCallback(s);
    uint8_t* staging = s.output.stagingBuffer;
    // Room for the piece, a line break and the terminator after it.
    constexpr size_t kRoom = kStagingBufferSize - 2;
    const uint8_t* end = text + length;
    size_t used = 0;
    for (const uint8_t* p = text;; ++p) {
        // The bytes up to the next piece end go over a run at a time.
        size_t left = static_cast<size_t>(end - p);
        size_t run = CopyRunBeforePieceEnd(p, std::min(kRoom - used, left), staging + used);
        used += run;
        p += run;
        uint8_t c = *p;
        if (c == kCr || c == kFormFeed) {
            used = TrimBlanks(staging, used);
            staging[used++] = c;
            staging[used] = kPromptEnd;
            s.host.PrintText(staging);
            used = 0;
            continue;
        }
        if (c == kPromptEnd) {
            staging[used] = kPromptEnd;
            s.host.PrintText(staging);
            return;
        }
        if (c == kMessageEnd) {
            used = TrimBlanks(staging, used);
            staging[used] = kMessageEnd;
            s.host.PrintText(staging);
            return;
        }
        // A line longer than the staging buffer goes out in parts that keep
        // the cursor on the line.
        staging[used] = kPromptEnd;
        s.host.PrintText(staging);
        used = 0;
        staging[used++] = c;
    }
}

void PrintText(IoSession& s, const uint8_t* text) { PrintText(s, text, PrintTextLength(text)); }

}  // namespace

void PrintStaged(IoSession& s, size_t length, size_t plain) {
    SetCallback(s);
    uint8_t* staging = s.output.stagingBuffer;
    size_t start = 0;
    for (size_t at = plain; at < length; ++at) {
        if (staging[at] != kCr && staging[at] != kFormFeed) continue;
        // The piece is split off in place: its break moves back over the
        // blanks before it and the terminator goes behind it. Where no blank
        // went, that is the next piece's first byte, kept aside meanwhile.
        const size_t end = start + TrimBlanks(staging + start, at - start);
        staging[end] = staging[at];
        const uint8_t next = staging[end + 1];
        staging[end + 1] = kPromptEnd;
        s.host.PrintText(staging + start);
        staging[end + 1] = next;
        start = at + 1;
    }
    staging[length] = kPromptEnd;
    s.host.PrintText(staging + start);
}

void PrintStagedLine(IoSession& s, const uint8_t* line, size_t length) {
    SetCallback(s);
    uint8_t* staging = s.output.stagingBuffer;
    // The line's piece, its CR moved back over the blanks before it, and
    // then the empty piece that ends the text.
    PutLineEnd(staging, TrimBlanks(line, length));
    s.host.PrintText(staging);
    staging[length + 1] = kPromptEnd;
    s.host.PrintText(staging + length + 1);
}

void PrintConst(IoSession& s, const char* text) { PrintText(s, reinterpret_cast<const uint8_t*>(text)); }
void PrintConst(IoSession& s, const uint8_t* text) { PrintText(s, text); }
void PrintData(IoSession& s, const uint8_t* text) { PrintText(s, text); }

void PrintChar(IoSession& s, uint8_t c) {
    s.output.charBuffer[0] = c;
    s.output.charBuffer[1] = kPromptEnd;
    PrintData(s, s.output.charBuffer);
}

void PrintNewLine(IoSession& s) { PrintChar(s, kCr); }
void PrintBackspace(IoSession& s) { PrintChar(s, 0x08); }

bool SendHostClearText(IoSession& s) {
    const HostLayout& layout = s.shared.layout;
    if (layout.clearTextOffset == 0) return false;
    uint8_t text[128];
    size_t n = s.memory.ReadText(FarPtr{layout.clearTextOffset, layout.clearTextSegment}, {text, sizeof text - 1});
    text[n] = kMessageEnd;  // bounds an unterminated host text
    s.host.PrintHostText(text);
    return true;
}

void ClearScreen(IoSession& s) {
    if (s.Caller().Ansi() && SendHostClearText(s)) return;
    PrintChar(s, kFormFeed);
}

void EndHookedOutput(IoSession& s) {
    if (s.output.outputHook == nullptr) return;
    s.host.EndOutputHook();
    s.output.outputHook = nullptr;
    s.memory.SetWord(s.Header(header::kOutputCallback), 0);
    static const uint8_t kEmptyPrompt[] = {kPromptEnd};
    s.host.PrintHostText(kEmptyPrompt);
}

void InstallOutputHook(IoSession& s, OutputHook hook) {
    s.output.outputHook = hook;
    s.output.resumePoint = 0;
}

bool CtrlCHook(IoSession& s, uint16_t key) {
    if ((key & 0xFF) != 0x03) return false;
    s.output.interruptKey = 0x03;
    s.output.resumePoint = 1;
    return true;
}

}  // namespace kesto
