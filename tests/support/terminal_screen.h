// A real terminal emulator (libvterm) fed with what the caller's terminal
// received, read back as rows of text and cell colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/term/screen_clear.h"

struct VTerm;
struct VTermScreen;

namespace kesto::testing {

// What a row read back keeps at its end: pictures of the whole 80 columns
// keep the blanks, pictures of the text alone drop them.
enum class TrailingBlanks : uint8_t { Dropped, Kept };

class TerminalScreen {
public:
    TerminalScreen(int rows = 24, int columns = 80);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // The module's CP437 bytes, as the host sends them to a modern terminal:
    // in UTF-8, a form feed as the ANSI clear when clear says so.
    void Feed(std::string_view bytes, term::ScreenClear clear = term::ScreenClear::FormFeed);
    // The row's characters in UTF-8 (rows and columns count from 0 here).
    std::string Row(int row, TrailingBlanks blanks = TrailingBlanks::Dropped) const;
    // Every row, for comparing with a picture.
    std::vector<std::string> Rows(TrailingBlanks blanks = TrailingBlanks::Dropped) const;
    // ANSI colour numbers of a cell (-1: the terminal's default).
    int Foreground(int row, int column) const;
    int Background(int row, int column) const;
    // Whether the cell shows in inverse video.
    bool Inverse(int row, int column) const;
    // Cursor row and column, counted from 0.
    std::pair<int, int> Cursor() const;

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_;
    int columns_;
};

// A BBS caller's 80x24 screen from the bytes a line received, where a form
// feed clears the screen: the rows as UTF-8, trailing blanks dropped.
std::vector<std::string> RenderScreen(std::string_view received);

// Those rows, each ended by a newline, for comparing with a picture.
std::string ScreenPicture(std::string_view received);

}  // namespace kesto::testing
