/*
 * Builds one edited line in the session's input state from the stream of decoded keys. Each entry
 * function sets the mode and length limit first, because the editor reads both but never sets
 * them; then a fresh editor clears the line and handles one key at a time until an action reports
 * the line accepted or broken. Actions store text through AddChar, which keeps buffer, template
 * position and screen in step. The template text outlives a single input, so it can feed the next
 * line.
 */
#include "termio/line_input.h"
#include "termio/io_session.h"

#include <cstring>

#include "frame/session.h"
#include "platform/memory/ascii.h"
#include "termio/input_state.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

using namespace keys;

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBlank = ' ';

enum class Outcome : uint8_t { Continue, Accepted, Broken };

// How a stored character moves the template position.
enum class TemplateStep : uint8_t { AsTyped, Always };

class LineEditor {
public:
    LineEditor(IoSession& s, Echo echo) : s_(s), in_(s.input), echo_(echo) {}

    // Resets the line and the template position but leaves the template text, so the copy keys
    // work from its first character again.
    void Start() {
        std::memset(in_.lineBuffer, kBlank, sizeof in_.lineBuffer);
        in_.lineLength = 0;
        in_.templatePos = 0;
        in_.insertMode = 0;
    }

    Outcome Handle(KeyCode key);

private:
    using Action = Outcome (LineEditor::*)();
    struct Binding {
        KeyCode key;
        Action action;
    };
    static const Binding kKeyTable[];

    bool Command() const { return in_.commandMode != 0; }
    uint8_t TemplateLength() const {
        return static_cast<uint8_t>(TextLength(in_.templateText.data(), kTemplateLength));
    }
    // The template character at the position, 0 at or beyond its end.
    uint8_t TemplateChar() const { return in_.templatePos < TemplateLength() ? in_.templateText[in_.templatePos] : 0; }

    // All echo, bells included, passes through here, so Echo::Off silences the editor without
    // changing what it stores.
    void Show(uint8_t c) {
        if (echo_ == Echo::On) PrintChar(s_, c);
    }
    void Bell() { Show(kBell); }
    void SetTemplate(const uint8_t* text, size_t length);
    void RemoveFromTemplate(uint8_t from, uint8_t count);
    bool AddChar(uint8_t c, TemplateStep step = TemplateStep::AsTyped);
    void DeleteLeft();
    void CopyTemplateRest();

    Outcome Accept();
    Outcome Backspace() {
        DeleteLeft();
        return Outcome::Continue;
    }
    Outcome Break();
    Outcome Cancel();
    Outcome ToggleInsert() {
        in_.insertMode ^= 1;
        return Outcome::Continue;
    }
    Outcome SkipTemplateChar();
    Outcome CopyRest() {
        CopyTemplateRest();
        return Outcome::Continue;
    }
    Outcome CopyOne();
    Outcome CopyUpTo();
    Outcome SkipUpTo();
    Outcome NewTemplate();
    Outcome EndOfFile();

    IoSession& s_;
    InputState& in_;
    Echo echo_;
};

// Searched before a key counts as text, so a bound control character such as Ctrl-G cannot be
// typed into a line, while an unbound one such as Ctrl-A can be in command mode.
const LineEditor::Binding LineEditor::kKeyTable[] = {
    {kCr, &LineEditor::Accept},
    {kBackspace, &LineEditor::Backspace},
    {kCtrlC, &LineEditor::Break},
    {kCtrlX, &LineEditor::Cancel},
    {kEsc, &LineEditor::Cancel},
    {kCtrlV, &LineEditor::ToggleInsert},
    {kCtrlG, &LineEditor::SkipTemplateChar},
    {kUp, &LineEditor::CopyRest},
    {kLeft, &LineEditor::Backspace},
    {kRight, &LineEditor::CopyOne},
    {kF1, &LineEditor::CopyOne},
    {kF2, &LineEditor::CopyUpTo},
    {kF3, &LineEditor::CopyRest},
    {kF4, &LineEditor::SkipUpTo},
    {kF5, &LineEditor::NewTemplate},
    {kF6, &LineEditor::EndOfFile},
    {kIns, &LineEditor::ToggleInsert},
    {kDel, &LineEditor::SkipTemplateChar},
};

Outcome LineEditor::Handle(KeyCode key) {
    for (const Binding& binding : kKeyTable) {
        if (binding.key == key) return (this->*binding.action)();
    }
    if (IsExtended(key) || !AddChar(CharacterOf(key))) Bell();
    return Outcome::Continue;
}

void LineEditor::SetTemplate(const uint8_t* text, size_t length) {
    if (length > kTemplateLength) length = kTemplateLength;
    in_.templateText.Assign({reinterpret_cast<const char*>(text), length});
}

// Needs from + count to be within the template. The tail moves down and the freed end is zeroed so
// that the length shrinks: taking 2 from position 1 of "abcde" leaves "ade".
void LineEditor::RemoveFromTemplate(uint8_t from, uint8_t count) {
    uint8_t length = TemplateLength();
    std::memmove(in_.templateText.data() + from, in_.templateText.data() + from + count,
                 static_cast<size_t>(length - from - count));
    std::memset(in_.templateText.data() + length - count, 0, count);
}

// Returns false with nothing changed when the line is full or plain mode is given a control
// character; the callers then ring the bell.
bool LineEditor::AddChar(uint8_t c, TemplateStep step) {
    if (in_.lineLength >= in_.maxLength) return false;
    bool control = c < 0x20;
    if (control && !Command()) return false;
    in_.lineBuffer[in_.lineLength++] = c;
    // Typing moves along the template in command mode unless inserting;
    // copying from the template always does.
    bool advance = step == TemplateStep::Always || (Command() && in_.insertMode == 0);
    if (advance && in_.templatePos < kTemplateLength) ++in_.templatePos;
    // One stored byte takes two columns here: 0x1A shows as "^Z", since 0x1A + 0x40 is 'Z'.
    // DeleteLeft and Cancel must allow for both.
    if (control) {
        Show('^');
        Show(static_cast<uint8_t>(c + 0x40));
    } else {
        Show(c);
    }
    return true;
}

void LineEditor::DeleteLeft() {
    if (in_.lineLength == 0) return;
    uint8_t& last = in_.lineBuffer[in_.lineLength - 1];
    if (Command()) {
        if (in_.templatePos > 0) --in_.templatePos;
        // A control character stands on the screen as two characters.
        if (last < 0x20) Show(kBackspace);
    }
    // Blanking the freed place keeps the buffer blank behind the text. It must follow the test of
    // the old character above.
    last = kBlank;
    --in_.lineLength;
    Show(kBackspace);
}

void LineEditor::CopyTemplateRest() {
    while (uint8_t c = TemplateChar()) {
        // The position has to advance even in insert or plain mode, or the same character would be
        // copied until the line was full.
        if (!AddChar(c, TemplateStep::Always)) {
            Bell();
            return;
        }
    }
}

Outcome LineEditor::Accept() {
    // An empty command line leaves the previous template in place, and a plain answer does not
    // replace it on Enter.
    if (Command() && in_.lineLength > 0) SetTemplate(in_.lineBuffer, in_.lineLength);
    Show('\r');
    return Outcome::Accepted;
}

Outcome LineEditor::Break() {
    if (Command()) return Outcome::Broken;
    Bell();
    return Outcome::Continue;
}

Outcome LineEditor::Cancel() {
    for (uint8_t i = 0; i < in_.lineLength; ++i) {
        // Back over both columns of a control character shown as ^X.
        if (in_.lineBuffer[i] < 0x20) Show(kBackspace);
        Show(kBackspace);
    }
    // Comes after the loop, which still needs the old length and characters to count its
    // backspaces.
    Start();
    return Outcome::Continue;
}

Outcome LineEditor::SkipTemplateChar() {
    if (TemplateChar() != 0) RemoveFromTemplate(in_.templatePos, 1);
    return Outcome::Continue;
}

Outcome LineEditor::CopyOne() {
    if (!Command()) return Outcome::Continue;
    if (uint8_t c = TemplateChar(); c != 0 && !AddChar(c, TemplateStep::Always)) Bell();
    return Outcome::Continue;
}

Outcome LineEditor::CopyUpTo() {
    // This key bypasses the key table, so even Enter or Ctrl-C is just the character to look for;
    // an extended key abandons the copy.
    KeyCode key = GetKey(s_);
    if (IsExtended(key)) return Outcome::Continue;
    uint8_t stop = CharacterOf(key);
    bool first = true;
    while (uint8_t c = TemplateChar()) {
        // The character at the position is copied even if it matches, so repeating the key makes
        // progress: from the start of "dir a:dir", 'd' copies "dir a:". Without a later match the
        // whole rest is copied.
        if (c == stop && !first) break;
        first = false;
        if (!AddChar(c, TemplateStep::Always)) {
            Bell();
            break;
        }
    }
    return Outcome::Continue;
}

Outcome LineEditor::SkipUpTo() {
    KeyCode key = GetKey(s_);
    if (IsExtended(key)) return Outcome::Continue;
    uint8_t target = CharacterOf(key);
    uint8_t length = TemplateLength();
    uint8_t from = in_.templatePos;
    if (from >= length) {
        Bell();
        return Outcome::Continue;
    }
    // A match at the position itself is passed over: in "copy a copy" from 0, 'c' finds position
    // 7, and removing 7 characters leaves "copy". With no match the template stays as it was.
    uint8_t at = in_.templateText[from] == target ? static_cast<uint8_t>(from + 1) : from;
    while (at < length && in_.templateText[at] != target) ++at;
    if (at >= length) {
        Bell();
        return Outcome::Continue;
    }
    RemoveFromTemplate(from, static_cast<uint8_t>(at - from));
    return Outcome::Continue;
}

Outcome LineEditor::NewTemplate() {
    // Unlike Accept, this stores an empty line too and lets editing of the same line go on.
    SetTemplate(in_.lineBuffer, in_.lineLength);
    uint8_t length = TemplateLength();
    in_.templatePos = in_.lineLength < length ? in_.lineLength : length;
    return Outcome::Continue;
}

Outcome LineEditor::EndOfFile() {
    // Ctrl-Z goes in as an ordinary stored character and does not end the input; plain mode
    // refuses it.
    if (!AddChar(kCtrlZ)) Bell();
    return Outcome::Continue;
}

// Reads keys until the line is accepted or broken.
std::optional<uint8_t> RunEditor(IoSession& s, Echo echo) {
    LineEditor editor(s, echo);
    editor.Start();
    for (;;) {
        switch (editor.Handle(GetKey(s))) {
            case Outcome::Continue: break;
            case Outcome::Accepted: return s.input.lineLength;
            case Outcome::Broken: return std::nullopt;
        }
    }
}

}  // namespace

std::optional<uint8_t> InputCommandLine(IoSession& s, Echo echo) {
    s.input.commandMode = 1;
    s.input.maxLength = kCommandLineLength;
    return RunEditor(s, echo);
}

uint8_t InputLine(IoSession& s, uint8_t maxLength) {
    s.input.commandMode = 0;
    s.input.maxLength = maxLength;
    // Ctrl-C does not break plain input, so the line is always accepted.
    return RunEditor(s, Echo::On).value_or(0);
}

// A view into the session's buffer, not a copy: the next input overwrites it.
std::span<const uint8_t> InputText(const IoSession& s) { return {s.input.lineBuffer, s.input.lineLength}; }

}  // namespace kesto
