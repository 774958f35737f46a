/*
 * Runs terminal output through libvterm and reports what the emulated screen then holds. Feed
 * hands bytes to the emulator, which keeps its state between calls, so feeds add up and the
 * readers show the screen as the latest one left it. Rows is built from Row, and the two colour
 * readers share ColourIndex.
 */
#include "editor/terminal_screen.h"

#include <vterm.h>

namespace kesto::testing {

namespace {

// A colour given as RGB has no index and yields -1, the same as a default colour.
int ColourIndex(const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 0);
    // The screen layer belongs to vt_, so the destructor frees vt_ alone; libvterm wants this
    // reset before the screen is used.
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

std::string TerminalScreen::Row(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        uint32_t c = cell.chars[0];
        text += c == 0 ? ' ' : c < 0x7F ? static_cast<char>(c) : '#';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::vector<std::string> TerminalScreen::Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < rows_; ++row) rows.push_back(Row(row));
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

std::pair<int, int> TerminalScreen::Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

}  // namespace kesto::testing
