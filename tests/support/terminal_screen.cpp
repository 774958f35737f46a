/*
 * Turns the bytes a line received into a picture a test can compare. Feed encodes them as UTF-8
 * and writes them into a libvterm instance, and the readers then fetch single cells back from its
 * screen layer. The emulator keeps its state between Feed calls, so a colour or an escape sequence
 * begun in one call carries on into the next. RenderScreen and ScreenPicture use a fresh screen
 * for each picture, so nothing carries over there.
 */
#include "support/terminal_screen.h"

#include <vterm.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/term/text_encoder.h"

namespace kesto::testing {

namespace {

// Encodes by range, so U+2554 takes the last branch and becomes E2 95 94. There is no four-byte
// form: c must not be above U+FFFF, which holds for the characters of CP437.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An RGB colour also gives -1, so -1 alone does not prove that a cell has the default colour.
int ColourIndex(const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm needs a reset before the screen is first used; the 1 makes it a hard one, which
    // also clears the cells.
    vterm_screen_reset(screen_, 1);
}

// The screen belongs to vt_ and is freed with it.
TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Feed(std::string_view bytes, term::ScreenClear clear) {
    ByteBuffer utf8;
    term::AppendEncodedText({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                            {.charset = term::Charset::Utf8, .clear = clear}, utf8);
    vterm_input_write(vt_, reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

std::string TerminalScreen::Row(int row, TrailingBlanks blanks) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        // A cell that was never written holds 0 and reads as a blank.
        AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    }
    // Popping single bytes cannot split a character, since no byte of a longer UTF-8 sequence
    // equals a space. A no-break space (C2 A0) therefore ends the trim.
    if (blanks == TrailingBlanks::Dropped) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return text;
}

std::vector<std::string> TerminalScreen::Rows(TrailingBlanks blanks) const {
    std::vector<std::string> rows;
    for (int row = 0; row < rows_; ++row) rows.push_back(Row(row, blanks));
    return rows;
}

int TerminalScreen::Foreground(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return ColourIndex(cell.fg);
}

int TerminalScreen::Background(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return ColourIndex(cell.bg);
}

bool TerminalScreen::Inverse(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell.attrs.reverse != 0;
}

std::pair<int, int> TerminalScreen::Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

std::vector<std::string> RenderScreen(std::string_view received) {
    TerminalScreen screen;
    screen.Feed(received, term::ScreenClear::Ansi);
    return screen.Rows();
}

std::string ScreenPicture(std::string_view received) {
    std::string picture;
    for (const std::string& row : RenderScreen(received)) picture += row + "\n";
    return picture;
}

}  // namespace kesto::testing
