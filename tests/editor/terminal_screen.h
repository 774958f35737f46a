// A real terminal emulator (libvterm) fed with what the caller's terminal
// received, read back as rows of text and cell colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kesto::testing {

class TerminalScreen {
public:
    TerminalScreen(int rows = 24, int columns = 80);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    void Feed(std::string_view bytes);
    // The row's characters in UTF-8, trailing blanks removed.
    std::string Row(int row) const;
    // Every row, for comparing with a picture.
    std::vector<std::string> Rows() const;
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

}  // namespace kesto::testing
