#include "shell/copy/type_text.h"

#include <algorithm>
#include <array>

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

TextResult Flush(ShellSession& s) {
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

// The bytes TypeBytes looks at one by one: line ends, tabs, ^Z and the two
// that cannot be sent. All others go into the line as they are.
constexpr std::array<bool, 256> kSingleBytes = [] {
    std::array<bool, 256> single{};
    for (uint8_t c : {kLf, kTab, kCr, kFormFeed, kCtrlZ, kMessageEnd, kPromptEnd}) single[c] = true;
    return single;
}();

// Copies the plain bytes from chunk[i] up to the next single one into the
// line, printing it whenever it is full, as Put would byte by byte.
TextResult PutRun(ShellSession& s, const uint8_t* chunk, size_t& i, size_t length) {
    TextOutput& t = s.state.copy.text;
    for (;;) {
        // ASCII from the blank on is copied as it is scanned, as far as the
        // line has room.
        const size_t room = kTextLineSize - t.length;
        const size_t n = CopyRunBeforeControlOrHigh(chunk + i, std::min(room, length - i), StagedText(s) + t.length);
        t.length = static_cast<uint16_t>(t.length + n);
        t.column = static_cast<uint8_t>(t.column + n);
        i += n;
        if (i == length || kSingleBytes[chunk[i]]) return TextResult::GoOn;
        // The next byte goes into the line as it is: the first after a full
        // line, or another that needs no attention.
        TextResult result = TextResult::GoOn;
        if (t.length >= kTextLineSize) result = Flush(s);
        StagedText(s)[t.length++] = chunk[i++];
        ++t.column;
        if (result != TextResult::GoOn) return result;
    }
}

TextResult TypeBytes(ShellSession& s, const uint8_t* chunk, size_t length, TextMode mode) {
    TextOutput& t = s.state.copy.text;
    for (size_t i = 0; i < length; ++i) {
        if (!kSingleBytes[chunk[i]]) {
            if (TextResult result = PutRun(s, chunk, i, length); result != TextResult::GoOn) return result;
            if (i == length) break;
        }
        uint8_t c = chunk[i];
        TextResult result = TextResult::GoOn;
        if (c == kLf) continue;
        if (c == kTab) {
            do {
                result = Put(s, ' ');
                ++t.column;
            } while (result == TextResult::GoOn && t.column % kTabWidth != 0);
        } else if (c == kCr) {
            result = Put(s, c);
            t.column = 0;
            if (t.pageLines > 0) --t.pageLines;
            if (result == TextResult::GoOn) result = Flush(s);
        } else if (c == kCtrlZ && mode == TextMode::Ascii) {
            result = Flush(s);
            return result == TextResult::GoOn ? TextResult::EndOfText : result;
        } else if (c == kFormFeed) {
            result = Put(s, c);
            t.firstFormFeed = std::min<uint16_t>(t.firstFormFeed, static_cast<uint16_t>(t.length - 1));
            t.column = 0;
            t.pageLines = PageLength(s);
        } else {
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
    // A stopped text leaves nothing behind in the staging buffer, which the
    // next print reuses.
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
