// The editor's screen: the frame with its bars, the text rows brought up to
// date by sending only the columns that differ from what the row shows,
// and the window kept around the cursor.
#include <algorithm>
#include <cstring>

#include "editor/editor_messages.h"
#include "editor/text_editor.h"
#include "termio/ansi.h"
#include "termio/format.h"
#include "termio/keys.h"

namespace kesto {

namespace {

constexpr uint8_t kPromptEnd = 0x80;
constexpr uint8_t kRule = 0xC4;
constexpr int kScrollStep = 5;
// A row's tail of blanks longer than this is erased with ESC [ K.
constexpr int kEraseFrom = 4;
// Unchanged columns are skipped with a cursor move when more than this many.
constexpr int kSkipFrom = 7;

// Text is cut off at width, but a negative column drops it whole rather than showing its tail.
void Put(uint8_t* row, int column, int width, const char* text) {
    if (column < 0) return;
    for (; *text != 0 && column < width; ++text, ++column) row[column] = static_cast<uint8_t>(*text);
}

const char* ModeWord(bool insert) { return insert ? editor_msg::kInsertWord : editor_msg::kOverwriteWord; }

}  // namespace

void Editor::Send(const uint8_t* bytes, size_t count) {
    // The extra byte is room for the end byte that Flush adds. One call must not bring more than
    // the empty buffer can hold, since a text is not split here.
    if (pending_ + count + 1 > kIoBufferSize) Flush();
    std::memcpy(w_.ioBuffer + pending_, bytes, count);
    pending_ += count;
}

void Editor::SendText(const char* text) { Send(reinterpret_cast<const uint8_t*>(text), std::strlen(text)); }

void Editor::Flush() {
    if (pending_ == 0) return;
    w_.ioBuffer[pending_] = kPromptEnd;
    pending_ = 0;
    s_.host.PrintText(w_.ioBuffer);
}

// Skips the sequence when the terminal is already there. A row or column of -1 means the place is
// not known, which forces the move; code that writes past Move must set it.
void Editor::Move(int row, int column) {
    if (row == termRow_ && column == termCol_) return;
    uint8_t sequence[kCursorSequenceSize];
    Send(sequence, CursorSequence(sequence, static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
    termRow_ = row;
    termCol_ = column;
}

void Editor::Colour(uint8_t attribute) {
    if (termColour_ == attribute) return;
    // SetColour does not use the editor's buffer, so waiting text goes out first or it would
    // appear in the new colour.
    Flush();
    SetColour(s_, attribute);
    termColour_ = attribute;
}

// Builds what a row should show, without sending it. Row 1 is topLine_, rows past the end of the
// text are blank, and a line break shows as '<' in the last column.
void Editor::RowImage(int row, uint8_t* image) const {
    std::memset(image, ' ', width_);
    const int index = topLine_ + row - 1;
    if (index >= endOfText_) return;
    const DisplayLine& line = Line(index);
    for (int i = 0; i < line.length; ++i) {
        const uint8_t c = w_.text[line.start + i];
        image[i] = c == kByte80 ? kByte80Shown : c;
    }
    if ((line.flags & kLineEndsAtBreak) != 0) image[width_ - 1] = '<';
}

bool Editor::DrawRowPart(int row, int from, int to, const uint8_t* image) {
    int contentEnd = width_;
    while (contentEnd > from && image[contentEnd - 1] == ' ') --contentEnd;
    Move(row, from);
    // Erasing pays only if the part reaches past the row's last character with enough blanks. With
    // from 10, to 30 and the content ending before column 25, that is 6 blanks: 15 characters go
    // out, then the erase sequence.
    const bool erase = to >= contentEnd && to - contentEnd + 1 >= kEraseFrom;
    if (erase) {
        Send(image + from, static_cast<size_t>(contentEnd - from));
        SendText("\x1b[K");
        termCol_ = contentEnd;
    } else {
        Send(image + from, static_cast<size_t>(to - from + 1));
        termCol_ = to + 1;
    }
    // Writing the last column leaves the cursor where the terminal likes.
    if (termCol_ >= width_) termCol_ = -1;
    // True tells Redraw that the row is finished, because the erase also cleared the columns to
    // the right of this part.
    return erase;
}

void Editor::ScrollIntoView() {
    while (cursorLine_ < topLine_) topLine_ = std::max(0, topLine_ - kScrollStep);
    while (cursorLine_ > BottomLine()) topLine_ += kScrollStep;
    // Keeps the window's lines within the size of the line table.
    if (BottomLine() >= kMaxDisplayLines) topLine_ = std::max(0, kMaxDisplayLines - textRows_);
}

// Compares each row with the record of what the terminal shows and sends the parts that differ.
// The result waits in the buffer until the next Flush.
void Editor::Redraw() {
    ScrollIntoView();
    Colour(kTextColour);
    uint8_t image[kMaxColumns];
    for (int row = 1; row <= textRows_; ++row) {
        RowImage(row, image);
        uint8_t* shown = w_.shown[row];
        int from = 0;
        for (;;) {
            while (from < width_ && image[from] == shown[from]) ++from;
            if (from == width_) break;
            // A run of unchanged columns shorter than a cursor move is sent again.
            int to = from;
            for (int next = from + 1; next < width_; ++next) {
                if (image[next] == shown[next]) continue;
                // Changes in columns 10 and 17 are 7 apart and go out as one part; in 10 and 18
                // they make two parts with a cursor move between.
                if (next - to > kSkipFrom) break;
                to = next;
            }
            if (DrawRowPart(row, from, to, image)) break;
            from = to + 1;
        }
        // The record must follow what was sent, or the next comparison would miss changes or
        // repeat them.
        std::memcpy(shown, image, width_);
    }
    Move(CursorRow(), cursorCol_);
}

void Editor::DrawFrame() {
    Colour(kTextColour);
    // The last sequence turns automatic wrapping off, so writing the last column of a bar does not
    // push the cursor to a new line. Leave turns it on again.
    SendText("\x1b[H\x1b[J\x1b[?7l");
    termRow_ = termCol_ = 0;
    Colour(kBarColour);
    uint8_t bar[kMaxColumns];
    std::memset(bar, ' ', width_);
    // On a width of 80 the name can fill columns 1 to 60, column 61 stays blank, and the mode
    // label starts at 62.
    const int nameEnd = width_ - 19;
    for (int i = 0; i < kEditFileNameSize && s_.state.editFileName[i] != 0 && 1 + i < nameEnd; ++i)
        bar[1 + i] = s_.state.editFileName[i];
    Put(bar, width_ - 18, width_, editor_msg::kModeLabel);
    Put(bar, width_ - 12, width_, ModeWord(insertMode_));
    Move(0, 0);
    Send(bar, width_);

    std::memset(bar, ' ', width_);
    Put(bar, 1, width_, editor_msg::kHelpBar);
    // sizeof counts the closing 0, so one is taken off. The word starts at column 33, the same
    // column ShowModes uses.
    Put(bar, 1 + static_cast<int>(sizeof editor_msg::kHelpBar) - 1, width_, ModeWord(!insertMode_));
    Put(bar, width_ - 12, width_, editor_msg::kLineLabel);
    // Recorded here so that RefreshLineNumber does not send the same number again.
    shownLineNumber_ = cursorLine_ + 1;
    FormatWord5(bar + width_ - 6, static_cast<uint16_t>(shownLineNumber_));
    termRow_ = termCol_ = -1;
    Move(screenLength_, 0);
    Send(bar, width_);
    termRow_ = termCol_ = -1;

    Colour(kTextColour);
    // Matches the cleared screen, so the next Redraw sends the whole visible text.
    for (int row = 1; row <= textRows_; ++row) std::memset(w_.shown[row], ' ', width_);
    Move(1, 0);
}

// Overwrites only the five digits in the bottom bar, then returns to the text colour and the
// cursor's place.
void Editor::RefreshLineNumber() {
    const int number = cursorLine_ + 1;
    if (number == shownLineNumber_) return;
    uint8_t field[5];
    FormatWord5(field, static_cast<uint16_t>(number));
    Colour(kBarColour);
    Move(screenLength_, width_ - 6);
    Send(field, sizeof field);
    termCol_ = -1;
    Colour(kTextColour);
    Move(CursorRow(), cursorCol_);
    shownLineNumber_ = number;
}

void Editor::ShowModes() {
    Colour(kBarColour);
    Move(0, width_ - 12);
    SendText(ModeWord(insertMode_));
    termCol_ = -1;
    Move(screenLength_, static_cast<int>(sizeof editor_msg::kHelpBar));
    SendText(ModeWord(!insertMode_));
    termCol_ = -1;
    Colour(kTextColour);
}

// Clears screen rows 2 to 7, draws a rule below the questions and leaves the cursor on row 3. The
// record of shown rows is not changed, so DrawFrame must run before the text is redrawn.
void Editor::PromptArea() {
    Colour(kDialogColour);
    SendText("\x1b[2;1H\x1b[K\x1b[B\x1b[K\x1b[B\x1b[K\x1b[B\x1b[K\x1b[B\x1b[K\x1b[B\x1b[K");
    uint8_t rule[kMaxColumns];
    std::memset(rule, kRule, width_);
    termRow_ = termCol_ = -1;
    Move(6, 0);
    Send(rule, width_);
    SendText("\x1b[3;1H");
    termRow_ = termCol_ = -1;
    Flush();
}

// Sends characters already on the screen again in another colour. The record holds no colours, so
// Redraw would not take the highlight away; a second call has to do it.
void Editor::ShowFound(int length, uint8_t colour) {
    Colour(colour);
    Move(CursorRow(), cursorCol_);
    Send(w_.shown[CursorRow()] + cursorCol_, static_cast<size_t>(length));
    termCol_ = -1;
    Colour(kTextColour);
    Move(CursorRow(), cursorCol_);
    Flush();
}

void Editor::Leave() {
    s_.host.HostRequest(HostRequestCode::FullScreen, 0, nullptr);
    Colour(kDialogColour);
    SendText("\x1b[H\x1b[J\x1b[?7h");
    // Sent while the editor's terminal mode is still set, before the host is switched back.
    Flush();
    s_.host.SetTerminalMode(0);
}

}  // namespace kesto
