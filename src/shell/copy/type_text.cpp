#include "shell/copy/type_text.h"

#include <algorithm>

#include "platform/memory/ascii.h"
#include "shell/loop/messages.h"
#include "termio/host_text.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kTabWidth = 8;
constexpr uint8_t kDefaultPageLength = 23;

// 0x00 and 0x80 end a text on its way to the host, so a file's own bytes of
// those values cannot be sent; they show as a period.
uint8_t Printable(uint8_t c) { return (c == kMessageEnd || c == kPromptEnd) ? '.' : c; }

// "-more- " and a key: ^C stops, any other key clears the screen for the
// next page. The output hook is off while waiting and on again after.
TextResult Pause(ShellSession& s) {
    TextOutput& t = s.state.copy.text;
    t.pageLines = PageLength(s);
    PrintConst(s, msg::kMore);
    EndHookedOutput(s);
    if (GetKey(s) == keys::kCtrlC) return TextResult::Aborted;
    PrintChar(s, kFormFeed);
    InstallOutputHook(s, CtrlCHook);
    return TextResult::GoOn;
}

TextResult AfterPrinting(ShellSession& s) {
    TextOutput& t = s.state.copy.text;
    if (!t.paging || t.pageLines != 0) return TextResult::GoOn;
    return Pause(s);
}

// The line is collected where it is printed from, in the output's staging
// buffer; nothing else prints while it is being collected.
static_assert(kTextLineSize <= kStagedTextRoom);

// Inline, as it runs once a line: the call alone would cost a tenth of what
// TYPE does for a line.
inline TextResult Flush(ShellSession& s) {
    TextOutput& t = s.state.copy.text;
    if (t.length == 0) return TextResult::GoOn;
    const size_t length = t.length;
    // A line break stands only at the line's end.
    const size_t plain = std::min<size_t>(t.firstFormFeed, length - 1);
    t.length = 0;
    t.firstFormFeed = kTextLineSize;
    PrintStaged(s, length, plain);
    return AfterPrinting(s);
}

// Adds a byte to the line, printing the line first when it is full.
TextResult Put(ShellSession& s, uint8_t c) {
    TextOutput& t = s.state.copy.text;
    TextResult result = TextResult::GoOn;
    if (t.length >= kTextLineSize) result = Flush(s);
    StagedText(s)[t.length++] = Printable(c);
    return result;
}

// The usual line, printable ASCII up to its CR (and LF), taken whole while
// no part of a line is collected: what the byte-by-byte loop below does with
// such a line, without its steps. Returns how far it went. A line that is
// not such a one keeps its printable start collected (as the loop below
// would have collected it), for the loop to go on with from the byte after.
size_t TypeWholeLines(ShellSession& s, const uint8_t* chunk, size_t length, TextResult& result) {
    TextOutput& t = s.state.copy.text;
    uint8_t* line = StagedText(s);
    size_t i = 0;
    while (i < length) {
        const uint8_t* const from = chunk + i;
        const size_t n = CopyPrintableAsciiRun(from, std::min<size_t>(kTextLineSize, length - i), line);
        if (n == kTextLineSize || i + n == length || chunk[i + n] != kCr) {
            t.length = static_cast<uint16_t>(n);
            t.column = static_cast<uint8_t>(t.column + n);
            return i + n;
        }
        i += n + 1;
        if (i < length && chunk[i] == kLf) ++i;
        t.column = 0;
        if (t.pageLines > 0) --t.pageLines;
        PrintStagedLine(s, from, n);
        result = AfterPrinting(s);
        if (result != TextResult::GoOn) break;
    }
    return i;
}

TextResult TypeBytes(ShellSession& s, const uint8_t* chunk, size_t length, TextMode mode) {
    TextOutput& t = s.state.copy.text;
    uint8_t* line = StagedText(s);
    for (size_t i = 0; i < length;) {
        if (t.length == 0) {
            TextResult result = TextResult::GoOn;
            i += TypeWholeLines(s, chunk + i, length - i, result);
            if (result != TextResult::GoOn) return result;
            if (i == length) break;
        }
        // Printable ASCII goes into the line a run at a time, as far as the
        // line has room; the byte after the run is looked at alone.
        if (!scan::IsUnprintable(chunk[i])) {
            const size_t room = kTextLineSize - t.length;
            const size_t n = CopyPrintableAsciiRun(chunk + i, std::min(room, length - i), line + t.length);
            t.length = static_cast<uint16_t>(t.length + n);
            t.column = static_cast<uint8_t>(t.column + n);
            i += n;
            if (i == length) break;
        }
        const uint8_t c = chunk[i++];
        TextResult result = TextResult::GoOn;
        if (c == kCr) {
            result = Put(s, c);
            t.column = 0;
            if (t.pageLines > 0) --t.pageLines;
            if (result == TextResult::GoOn) result = Flush(s);
        } else if (c == kLf) {
            continue;
        } else if (c == kTab) {
            do {
                result = Put(s, ' ');
                ++t.column;
            } while (result == TextResult::GoOn && t.column % kTabWidth != 0);
        } else if (c == kCtrlZ && mode == TextMode::Ascii) {
            result = Flush(s);
            return result == TextResult::GoOn ? TextResult::EndOfText : result;
        } else if (c == kFormFeed) {
            result = Put(s, c);
            t.firstFormFeed = std::min<uint16_t>(t.firstFormFeed, static_cast<uint16_t>(t.length - 1));
            t.column = 0;
            t.pageLines = PageLength(s);
        } else {
            // Any other byte goes into the line as it is (the two the host
            // cannot send as periods), also the first after a full line.
            result = Put(s, c);
            ++t.column;
        }
        if (result != TextResult::GoOn) return result;
    }
    return Flush(s);
}

}  // namespace

uint8_t PageLength(ShellSession& s) {
    uint8_t more = s.Caller().More();
    return more != 0 ? more : kDefaultPageLength;
}

void LoadPageLines(ShellSession& s) { s.state.copy.text.pageLines = PageLength(s); }

TextResult TypeText(ShellSession& s, const uint8_t* chunk, size_t length, TextMode mode) {
    InstallOutputHook(s, CtrlCHook);
    TextResult result;
    try {
        result = TypeBytes(s, chunk, length, mode);
        EndHookedOutput(s);
    } catch (const OutputInterrupted&) {
        result = TextResult::Aborted;
    }
    // However the text stopped, no part of a line stays behind in the
    // staging buffer, which the next print reuses.
    s.state.copy.text.length = 0;
    return result;
}

TextResult CountShownLine(ShellSession& s) {
    TextOutput& t = s.state.copy.text;
    if (!t.paging) return TextResult::GoOn;
    if (t.pageLines > 0) --t.pageLines;
    if (t.pageLines != 0) return TextResult::GoOn;
    TextResult result = Pause(s);
    EndHookedOutput(s);
    return result;
}

}  // namespace kesto
