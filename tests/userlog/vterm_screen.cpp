/*
 * Turns the bytes sent to a caller into rows of text by running them through a libvterm terminal.
 * The bytes are first translated into UTF-8 and escape sequences, then written in one go, and the
 * cells are read back. Every call creates its own terminal, so a picture depends on nothing but
 * the bytes passed in.
 */
#include "userlog/vterm_screen.h"

#include <vterm.h>

#include <memory>

#include "platform/term/cp437.h"

namespace kesto::testing {

namespace {

constexpr int kRows = 24;
constexpr int kColumns = 80;

// Covers code points up to U+FFFF: U+2588 becomes E2 96 88.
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

}  // namespace

std::vector<std::string> RenderScreen(std::string_view received) {
    // The screen belongs to this terminal and is freed with it.
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(kRows, kColumns), vterm_free);
    vterm_set_utf8(vt.get(), 1);
    VTermScreen* screen = vterm_obtain_screen(vt.get());
    vterm_screen_reset(screen, 1);
    std::string input;
    for (char ch : received) {
        // A plain char may be signed, and then no byte would reach 0x80.
        auto byte = static_cast<uint8_t>(ch);
        if (byte == 0x0C) {
            // Erasing leaves the cursor where it was, so it is sent home separately.
            input += "\x1b[2J\x1b[H";
        } else if (byte >= 0x80) {
            AppendUtf8(input, term::Cp437ToUnicode(byte));
        } else {
            input += ch;
        }
    }
    vterm_input_write(vt.get(), input.data(), input.size());
    std::vector<std::string> rows;
    for (int row = 0; row < kRows; ++row) {
        std::string text;
        for (int col = 0; col < kColumns; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
            // A cell never written holds 0 and counts as a blank.
            AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows.push_back(text);
    }
    return rows;
}

std::string ScreenPicture(std::string_view received) {
    std::string picture;
    for (const std::string& row : RenderScreen(received)) picture += row + "\n";
    return picture;
}

}  // namespace kesto::testing
