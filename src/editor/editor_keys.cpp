// The editor's start, its key loop and the editing commands. Every command
// works on the display-line table; the key loop redraws after each key, and
// the redraw sends only what changed.
#include <algorithm>
#include <cstring>

#include "editor/editor_messages.h"
#include "editor/text_editor.h"
#include "termio/ansi.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kNoAnsiColour = 0xFF;
constexpr uint8_t kMinWidth = 20;
// PageDown and PageUp move by the screen length less 4, so a length of 5 is the smallest that
// still gives a step of one line.
constexpr int kMinLength = 5;
constexpr uint16_t kSecondKeyWait = 100;
constexpr uint8_t kTerminalModeEditor = 6;
// The host's menu function that shows one of its text files.
constexpr uint16_t kHostShowFile = 1;

// ASCII letters and digits only; bytes from 0x80 up, the underscore and punctuation do not count.
bool IsWordCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

// Settles the screen size, draws the frame, wraps the text and shows it. A refusal for lack of
// ANSI comes before anything is changed; a text with too many display lines is refused after the
// frame is up, so full screen and terminal mode are undone there.
bool Editor::Start() {
    const CallerRecordView caller = s_.Caller();
    // From layout variant 2 on the host is asked to go full screen, and 0 means it agreed; below
    // that the caller's own ANSI setting decides.
    const bool ansi = s_.shared.layout.layoutVariant >= 2
                          ? s_.host.HostRequest(HostRequestCode::FullScreen, 1, nullptr) == 0
                          : caller.Ansi();
    if (!ansi) {
        PrintConst(s_, editor_msg::kNeedsAnsi);
        return false;
    }
    // A width of 0 is one the caller never set; below 20 the bars do not fit.
    width_ = caller.Width() == 0 ? 80 : std::max(caller.Width(), kMinWidth);
    screenLength_ = caller.More() == 0 ? caller::kDefaultPagingLines : caller.More();
    // The length is also the row number of the bottom bar. With 24, the top bar is row 0, the text
    // has the 23 rows 1 to 23, and the bottom bar is row 24.
    screenLength_ = std::clamp(screenLength_, kMinLength, kMaxRows - 1);
    textRows_ = screenLength_ - 1;

    uint8_t* name = s_.state.editFileName;
    AsciiUpperInPlace({name, TextLength(name, kEditFileNameSize)});
    search_ = {};
    s_.host.SetTerminalMode(kTerminalModeEditor);
    s_.input.referenceAttribute = kNoAnsiColour;
    Colour(kDialogColour);
    insertMode_ = true;
    topLine_ = cursorLine_ = cursorCol_ = 0;
    // Drawn before the first Redraw because it blanks the record of shown rows that Redraw
    // compares with.
    DrawFrame();
    endOfText_ = Reflow(w_.text, width_, w_.lines);
    if (endOfText_ < 0) {
        // PrintConst does not pass through the editor's buffer, so the frame still waiting there
        // has to go out first.
        Flush();
        PrintConst(s_, editor_msg::kTooLargeOnScreen);
        s_.host.HostRequest(HostRequestCode::FullScreen, 0, nullptr);
        s_.host.SetTerminalMode(0);
        return false;
    }
    Redraw();
    return true;
}

// Output is only gathered while a key is handled; the Flush before GetKey is what brings it to the
// caller. end_ is set by Exit before HandleKey returns false.
EditorEnd Editor::Run() {
    if (!Start()) return EditorEnd::Failed;
    for (;;) {
        RefreshLineNumber();
        Flush();
        if (!HandleKey(FoldEditorKey(GetKey(s_)))) return end_;
    }
}

bool Editor::HandleKey(uint16_t key) {
    struct Command {
        uint8_t key;
        void (Editor::*run)();
    };
    // Searched in this order; Ctrl-S is a second Left, 0x7F a second Delete.
    static constexpr Command kCommands[] = {
        {0x0D, &Editor::Enter},      {0x18, &Editor::Down},        {0x0F, &Editor::Left},
        {0x13, &Editor::Left},       {0x05, &Editor::Up},          {0x04, &Editor::Right},
        {0x06, &Editor::WordRight},  {0x01, &Editor::WordLeft},    {0x16, &Editor::ToggleMode},
        {0x08, &Editor::Backspace},  {0x07, &Editor::Delete},      {0x7F, &Editor::Delete},
        {0x17, &Editor::Home},       {0x10, &Editor::EndKey},      {0x1B, &Editor::Exit},
        {0x03, &Editor::PageDown},   {0x12, &Editor::PageUp},      {0x1A, &Editor::Help},
        {0x19, &Editor::DeleteLine}, {0x0B, &Editor::DeleteToEnd}, {0x09, &Editor::Tab},
        {0x02, &Editor::DrawFrame},  {0x11, &Editor::QuickKey},    {0x0C, &Editor::FindNext},
    };
    const uint8_t c = CharacterOf(key);
    // Extended keys that have no editor command.
    if (c == 0) return true;
    // Home and End count presses in a row, so a key other than their own starts the count again.
    // Keys without a character have already returned above and leave both counts alone.
    if (c != keys::kCtrlW) homePresses_ = 0;
    if (c != keys::kCtrlP) endPresses_ = 0;
    // Control codes and 0x7F go through the table, and one without an entry, such as 0x0A, does
    // nothing. The rest, bytes from 0x80 up included, is typed into the text.
    if (c < 0x20 || c == 0x7F) {
        for (const Command& command : kCommands) {
            if (command.key != c) continue;
            (this->*command.run)();
            break;
        }
    } else {
        Type(c);
    }
    // Exit has already cleared the screen, so this must return before Redraw would paint the text
    // again.
    if (leaving_) return false;
    // A change that shortened the text leaves the cursor on a line that is.
    cursorLine_ = std::min(cursorLine_, LastLine());
    Redraw();
    return true;
}

// The cursor may stand to the right of the line's end, and such a column counts as the end. With a
// line starting at 120, length 10 and column 15, the position is 130.
size_t Editor::CursorPosition() const {
    const DisplayLine& line = Line(cursorLine_);
    return line.start + std::min(cursorCol_, static_cast<int>(line.length));
}

// Changes the text, then wraps all of it again. On false the text is as before and the caller
// should leave the cursor alone. On success the line table has been rebuilt, so a caller that
// still needs a line afterwards must hold a copy, not a reference.
bool Editor::Replace(size_t at, size_t removeCount, const uint8_t* bytes, size_t count) {
    // Every removal lies within one display line and its line break.
    uint8_t removed[kMaxColumns + 1];
    // One full display line plus its break is the most that can be put back after a failed wrap.
    removeCount = std::min(removeCount, sizeof removed);
    std::memcpy(removed, w_.text + at, removeCount);
    if (!ReplaceText(w_.text, at, removeCount, {bytes, count})) return false;
    const int endOfText = Reflow(w_.text, width_, w_.lines);
    if (endOfText < 0) {
        // Too many display lines: the text goes back as it was.
        ReplaceText(w_.text, at, count, {removed, removeCount}, kTextSize);
        endOfText_ = Reflow(w_.text, width_, w_.lines);
        return false;
    }
    endOfText_ = endOfText;
    return true;
}

// Finds the cursor again by text position, since wrapping may have moved that position to another
// display line. The column stops at width_ - 2, or 78 on a width of 80, because the last column is
// kept for the line break mark.
void Editor::PutCursorAt(size_t position) {
    cursorLine_ = LineOfPosition(w_.lines, endOfText_, position);
    cursorCol_ = std::min(static_cast<int>(position - Line(cursorLine_).start), width_ - 2);
}

void Editor::Type(uint8_t c) {
    // kEndMark ends the text, so it cannot be stored as a character. kByte80 takes its place, and
    // RowImage shows that as kByte80Shown.
    if (c == kEndMark) c = kByte80;
    const DisplayLine line = Line(cursorLine_);
    // Overwriting needs a character under the cursor; at or past the line's end the code below
    // adds to the line in either mode.
    if (!insertMode_ && cursorCol_ < line.length) {
        const size_t at = line.start + cursorCol_;
        if (!Replace(at, 1, &c, 1)) return;
        PutCursorAt(at);
        Right();
        return;
    }
    // Beyond the line's end the gap is filled with blanks first.
    uint8_t typed[kMaxColumns];
    // With a line of length 5 and the cursor in column 8 the gap is 3: three blanks and the
    // character go in at column 5, and the cursor ends in column 9 unless the line wraps.
    const int gap = std::max(0, cursorCol_ - line.length);
    std::memset(typed, ' ', gap);
    typed[gap] = c;
    const size_t at = line.start + std::min(cursorCol_, static_cast<int>(line.length));
    if (Replace(at, 0, typed, gap + 1u)) PutCursorAt(at + gap + 1);
}

// In overwrite mode Enter only goes to the start of the next line. On the last line there is none,
// so a break is inserted there in both modes.
void Editor::Enter() {
    if (!insertMode_ && cursorLine_ < LastLine()) {
        Down();
        cursorCol_ = 0;
        return;
    }
    const size_t at = CursorPosition();
    if (Replace(at, 0, &kLineBreak, 1)) PutCursorAt(at + 1);
}

void Editor::Tab() {
    // Stops are the multiples of 8: column 5 goes to 8, and 8 goes to 16. On a width of 80 column
    // 72 goes to 78, the last one allowed, and from 78 Tab does nothing.
    const int stop = std::min((cursorCol_ / 8 + 1) * 8, width_ - 2);
    if (stop <= cursorCol_) return;
    const DisplayLine line = Line(cursorLine_);
    // Here only the cursor moves. Beyond the line's end no blanks are stored until a character is
    // typed, when Type fills the gap.
    if (!insertMode_ || cursorCol_ > line.length) {
        cursorCol_ = stop;
        return;
    }
    uint8_t blanks[kMaxColumns];
    const int count = stop - cursorCol_;
    std::memset(blanks, ' ', count);
    const size_t at = line.start + cursorCol_;
    if (Replace(at, 0, blanks, static_cast<size_t>(count))) PutCursorAt(at + count);
}

// The column is kept even when the new line is shorter; editing commands deal with a cursor past
// the end themselves. Redraw scrolls the window if the cursor left it.
void Editor::Down() {
    if (cursorLine_ < LastLine()) ++cursorLine_;
}

void Editor::Up() {
    if (cursorLine_ > 0) --cursorLine_;
}

void Editor::Left() {
    if (cursorCol_ > 0) {
        --cursorCol_;
    } else if (CursorRow() != 1) {
        --cursorLine_;
        cursorCol_ = std::min(static_cast<int>(Line(cursorLine_).length), width_ - 2);
    }
}

void Editor::Right() {
    if (cursorCol_ < width_ - 2) {
        // Right runs through the empty columns past the line's end up to width_ - 2 before it
        // changes line, and on the bottom row it stops there.
        ++cursorCol_;
    } else if (CursorRow() != textRows_ && cursorLine_ < LastLine()) {
        ++cursorLine_;
        cursorCol_ = 0;
    }
}

void Editor::Backspace() {
    if (cursorCol_ > 0) {
        --cursorCol_;
        Delete();
        return;
    }
    if (CursorRow() == 1) return;
    --cursorLine_;
    cursorCol_ = std::min(static_cast<int>(Line(cursorLine_).length), width_ - 2);
    // A wrapped line has no break character to remove, so the cursor only moves up to it.
    if ((Line(cursorLine_).flags & kLineEndsAtBreak) != 0) Delete();
}

// Removes the character under the cursor or, exactly at the end of a line with a break, the break
// itself, which joins the next line to this one. Further right, or at the end of a wrapped line or
// of the last line, nothing happens.
void Editor::Delete() {
    const DisplayLine line = Line(cursorLine_);
    size_t at = 0;
    if (cursorCol_ < line.length) {
        at = line.start + cursorCol_;
    } else if (cursorCol_ == line.length && (line.flags & kLineEndsAtBreak) != 0 && cursorLine_ < LastLine()) {
        at = line.start + line.length;
    } else {
        return;
    }
    if (Replace(at, 1, nullptr, 0)) PutCursorAt(at);
}

// The first press goes to column 0, the second to the top line of the window, the third to the
// first line of the text. The count stays at 3, so further presses change nothing.
void Editor::Home() {
    homePresses_ = std::min(homePresses_ + 1, 3);
    cursorCol_ = 0;
    if (homePresses_ == 2) cursorLine_ = topLine_;
    if (homePresses_ == 3) cursorLine_ = 0;
}

void Editor::EndKey() {
    endPresses_ = std::min(endPresses_ + 1, 3);
    if (endPresses_ == 3) {
        LastLineEnd();
        return;
    }
    // The window can reach below the end of a short text, so its bottom line is held to the last
    // line there is.
    if (endPresses_ == 2) cursorLine_ = std::min(BottomLine(), LastLine());
    cursorCol_ = std::min(static_cast<int>(Line(cursorLine_).length), width_ - 2);
}

void Editor::LastLineEnd() {
    cursorLine_ = LastLine();
    cursorCol_ = std::min(static_cast<int>(Line(cursorLine_).length), width_ - 2);
}

// Stops at a letter or digit that follows a blank or starts a display line. In "foo-bar baz" it
// goes from column 0 to 8, as the b after the hyphen follows no blank. When nothing is found the
// cursor stays.
void Editor::WordRight() {
    for (int index = cursorLine_; index < endOfText_; ++index) {
        const DisplayLine& line = Line(index);
        const uint8_t* chars = w_.text + line.start;
        // The end of a display line counts as a blank.
        for (int col = index == cursorLine_ ? cursorCol_ + 1 : 0; col < line.length; ++col) {
            const bool afterBlank = col == 0 || chars[col - 1] == ' ';
            if (afterBlank && IsWordCharacter(chars[col])) {
                cursorLine_ = index;
                cursorCol_ = col;
                return;
            }
        }
    }
}

// Goes back to the nearest letter or digit, then on to the start of its run without blanks. In
// "foo-bar baz" it goes from column 8 to 0. With no word before the cursor it ends at the start of
// the text.
void Editor::WordLeft() {
    int index = cursorLine_;
    int col = std::min(cursorCol_, static_cast<int>(Line(index).length)) - 1;
    for (;;) {
        while (col < 0) {
            if (--index < 0) {
                cursorLine_ = cursorCol_ = 0;
                return;
            }
            // An empty line gives -1 here, so the loop goes on to the line above it.
            col = Line(index).length - 1;
        }
        if (IsWordCharacter(w_.text[Line(index).start + col])) break;
        --col;
    }
    const uint8_t* chars = w_.text + Line(index).start;
    while (col > 0 && chars[col - 1] != ' ') --col;
    cursorLine_ = index;
    cursorCol_ = col;
}

void Editor::PageDown() {
    // With a screen length of 24 the step is 20 of the 23 text rows, so three rows stay in view.
    // Window and cursor move together, which keeps the cursor on its row.
    const int step = screenLength_ - 4;
    if (cursorLine_ + step <= LastLine()) {
        topLine_ += step;
        cursorLine_ += step;
    } else if (LastLine() > BottomLine()) {
        // A full step would pass the end of the text. If lines remain below the window the cursor
        // goes to the end of the last one; otherwise it goes down to the last line and keeps its
        // column.
        LastLineEnd();
    } else {
        cursorLine_ = LastLine();
    }
}

void Editor::PageUp() {
    if (topLine_ == 0) {
        cursorLine_ = 0;
        return;
    }
    const int step = std::min(screenLength_ - 4, cursorLine_);
    cursorLine_ -= step;
    topLine_ -= std::min(step, topLine_);
}

void Editor::DeleteLine() {
    const DisplayLine line = Line(cursorLine_);
    if (cursorLine_ < LastLine()) {
        // A wrapped line has no break of its own, so only its characters go; one more would take
        // the first character of the next line.
        const size_t count = line.length + ((line.flags & kLineEndsAtBreak) != 0 ? 1u : 0u);
        Replace(line.start, count, nullptr, 0);
        return;
    }
    // The last line: the text ends before it, and the line above (part of
    // the same paragraph or not) ends with a line break.
    static constexpr uint8_t kEmptyEnd[] = {kLineBreak, kEndMark};
    const size_t end = TextEnd(w_.text);
    size_t at = line.start;
    std::span<const uint8_t> rest = kEmptyEnd;
    if (cursorLine_ == 0) {
        at = 0;
    } else if ((Line(cursorLine_ - 1).flags & kLineEndsAtBreak) != 0) {
        // The line above already has its break, so only the end mark is written. Otherwise the
        // break is written too, also when the only line is deleted, which leaves one empty line.
        rest = rest.subspan(1);
    }
    ReplaceText(w_.text, at, end - at, rest, kTextSize);
    endOfText_ = Reflow(w_.text, width_, w_.lines);
    if (cursorLine_ > 0) --cursorLine_;
}

void Editor::DeleteToEnd() {
    const DisplayLine line = Line(cursorLine_);
    if (cursorCol_ >= line.length) return;
    const size_t at = line.start + cursorCol_;
    // A line with a break keeps it. A wrapped line gets one in place of what was removed; without
    // it the next display line would flow up into the freed space.
    if ((line.flags & kLineEndsAtBreak) != 0)
        Replace(at, line.length - cursorCol_, nullptr, 0);
    else
        Replace(at, line.length - cursorCol_, &kLineBreak, 1);
}

void Editor::ToggleMode() {
    insertMode_ = !insertMode_;
    // Only the bars change. The Redraw in HandleKey then puts the cursor back into the text.
    ShowModes();
}

void Editor::Help() {
    SendText("\x1b[H\x1b[J");
    // The host function writes its own output, so the clearing has to reach the caller before it
    // runs.
    Flush();
    s_.host.RunHostFunction(kHostShowFile, reinterpret_cast<const uint8_t*>(editor_msg::kHelpFile));
    // The host waits for a key at the file's end, so the text comes back
    // only once the caller has read it.
    termRow_ = termCol_ = -1;
    DrawFrame();
}

// Yes and No set end_ and clear the screen; Resume draws the frame again and the key loop goes on.
// Other keys, Esc included, are ignored. Saving is left to whoever receives the result of Run.
void Editor::Exit() {
    PromptArea();
    SendText(editor_msg::kSaveQuestion);
    Flush();
    for (;;) {
        const uint8_t answer = AsciiUpper(CharacterOf(s_.host.ReadKey()));
        if (answer == 'Y' || answer == 'N') {
            end_ = answer == 'Y' ? EditorEnd::Save : EditorEnd::Discard;
            leaving_ = true;
            Leave();
            return;
        }
        if (answer == 'R') {
            DrawFrame();
            return;
        }
        s_.host.Yield();
    }
}

// The first of two keys: A starts find and replace, F starts find, in either case of letter. If
// none comes in time nothing happens, and a different second key is used up without effect.
void Editor::QuickKey() {
    Flush();
    s_.host.SetTimer(kSecondKeyWait);
    s_.host.WaitForEvent(EventCode::KeyOrTimer);
    // The wait ends on a key or on the timer, and only this tells which it was.
    if (!s_.host.PeekKey()) return;
    const uint8_t second = AsciiUpper(CharacterOf(GetKey(s_)));
    if (second == 'A') FindCommand(FindKind::Replace);
    if (second == 'F') FindCommand(FindKind::Find);
}

}  // namespace kesto
