// The prompt and PROMPT.
#include <cstring>

#include "shell/commands/clock_text.h"
#include "shell/commands/prompt.h"
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "termio/format.h"
#include "termio/host_text.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr char kDefaultPrompt[] = "$p $g";
// Expanded prompt text goes out in pieces of this size, the end byte included.
constexpr size_t kPromptPieceSize = 256;

// Collects the expanded prompt and sends it in pieces that keep the cursor
// on the line, so no expansion can overrun the buffer.
class PromptWriter {
public:
    explicit PromptWriter(ShellSession& s) : s_(s) {}

    void Put(uint8_t c) {
        // kPromptEnd would end the piece: it cannot be sent in a text.
        if (c == kPromptEnd) return;
        if (used_ == kPromptPieceSize - 1) Flush();
        buffer_[used_++] = c;
    }
    void Put(const uint8_t* text, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(text[i]);
    }
    void Put(const char* text) {
        for (; *text != 0; ++text) Put(static_cast<uint8_t>(*text));
    }
    void Put(const uint8_t* text) {
        for (; *text != 0; ++text) Put(*text);
    }
    void Flush() {
        buffer_[used_] = kPromptEnd;
        PrintData(s_, buffer_);
        used_ = 0;
    }

private:
    ShellSession& s_;
    uint8_t buffer_[kPromptPieceSize];
    size_t used_ = 0;
};

void ExpandCode(ShellSession& s, PromptWriter& out, uint8_t code) {
    const CountrySettings& country = s.frame.country;
    uint8_t field[kTimeTextWidth];
    switch (AsciiUpper(code)) {
        case 'Q': out.Put('='); break;
        case '$': out.Put('$'); break;
        case 'T':
            TimeText(country, GetTime(s), field);
            out.Put(field, kTimeTextWidth);
            break;
        case 'D': {
            DosDate date = GetDate(s);
            out.Put(DayName(date.dayOfWeek));
            DateText(country, date.month, date.day, static_cast<uint8_t>(date.year % 100), field);
            out.Put(field, kDateTextWidth);
            break;
        }
        case 'P': out.Put(s.state.paths.currentDir); break;
        case 'V': out.Put(msg::kPromptVersion); break;
        case 'N': out.Put(CurrentDrive(s)); break;
        case 'G': out.Put('>'); break;
        case 'L': out.Put('<'); break;
        case 'B': out.Put('|'); break;
        case '_': out.Put('\r'); break;
        case 'E': out.Put(0x1B); break;
        case 'H': out.Put(0x08); break;
        default: out.Put(code); break;  // the "$" is dropped, the character stays
    }
}

}  // namespace

void ShowPrompt(ShellSession& s) {
    const uint8_t* prompt = s.state.promptText;
    PromptWriter out(s);
    for (size_t i = 0; i < kPromptTextSize && prompt[i] != 0; ++i) {
        if (prompt[i] != '$') {
            out.Put(prompt[i]);
            continue;
        }
        if (prompt[i + 1] == 0) break;  // a "$" at the very end is dropped
        ++i;
        ExpandCode(s, out, prompt[i]);
    }
    out.Flush();
}

Next CmdPrompt(ShellSession& s) {
    uint8_t* prompt = s.state.promptText;
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter != ' ') {
        std::memcpy(prompt, kDefaultPrompt, sizeof kDefaultPrompt);
        return Next::Continue;
    }
    std::string_view rest = RestOf(cursor);
    size_t n = 0;
    for (; n < kPromptTextSize && n < rest.size(); ++n) prompt[n] = static_cast<uint8_t>(rest[n]);
    prompt[n] = 0;
    return Next::Continue;
}

}  // namespace kesto
