/*
 * Runs one libvterm terminal so that tests can read what a caller would see. CP437 input is
 * converted to UTF-8 on its way in, libvterm applies it to its cells, and the readers fetch those
 * cells by positions counted from 1, while libvterm counts from 0.
 */
#include "console/vterm_screen.h"

#include <vterm.h>

#include <cstdint>
#include <span>

#include "platform/term/cp437.h"

namespace kesto::testing {

namespace {

// Handles code points below 0x10000: 0x2588 takes the three-byte branch and becomes E2 96 88.
void AppendUtf8(std::string& out, uint32_t c) {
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

}  // namespace

VtermScreen::VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    // Without UTF-8 mode the bytes Feed converts would be taken as separate characters.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

// screen_ belongs to vt_ and is freed with it.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Feed(std::string_view cp437) {
    std::vector<uint8_t> utf8;
    term::AppendCp437AsUtf8({reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size()}, utf8);
    vterm_input_write(vt_, reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

std::string VtermScreen::Row(int row) const {
    std::string out;
    for (int c = 0; c < columns_; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
        // An empty cell holds 0; the space keeps later columns in place.
        uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        AppendUtf8(out, ch);
    }
    return out;
}

std::vector<std::string> VtermScreen::Rows() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= rows_; ++r) rows.push_back(Row(r));
    return rows;
}

int VtermScreen::Background(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    // An RGB colour has no palette index, so it yields -1.
    if (!VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
    return cell.bg.indexed.idx;
}

bool VtermScreen::Bold(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.attrs.bold != 0;
}

}  // namespace kesto::testing
