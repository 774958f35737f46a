// An 80x24 terminal emulator (libvterm) fed with what a line received in
// CP437, read back as rows of text for comparison with pictures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kesto::testing {

class VtermScreen {
public:
    VtermScreen(int rows = 24, int columns = 80);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void Feed(std::string_view cp437);
    // Row r (from 1), every cell as UTF-8, blanks kept.
    std::string Row(int row) const;
    std::vector<std::string> Rows() const;
    // Colour of a cell (row and column from 1): ANSI index 0-7 of the
    // background, and whether the foreground is bold.
    int Background(int row, int column) const;
    bool Bold(int row, int column) const;

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, columns_;
};

}  // namespace kesto::testing
