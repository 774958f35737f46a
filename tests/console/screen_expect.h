// What the console tests compare: rows of the rendered screen and the
// message in the status line, and the keys the console is typed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesto::testing {

using Picture = std::vector<std::string>;

inline constexpr const char* kKeyF1 = "\x1b[P";
inline constexpr const char* kKeyF2 = "\x1b[Q";
inline constexpr const char* kKeyF3 = "\x1b[R";
inline constexpr const char* kKeyF4 = "\x1b[S";
inline constexpr const char* kKeyF5 = "\x1b[t";
inline constexpr const char* kKeyDown = "\x1b[B";
inline constexpr const char* kKeyRight = "\x1b[C";

inline void ExpectRows(const Picture& screen, int firstRow, const Picture& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(firstRow + static_cast<int>(i)));
        EXPECT_EQ(screen.at(static_cast<size_t>(firstRow - 1) + i), expected[i]);
    }
}

// The status line's message without the blanks that centre it.
inline std::string StatusMessage(const Picture& screen) {
    const std::string& row = screen[23];
    size_t start = row.find("│") + 3;
    std::string field = row.substr(start, row.rfind("│") - start);
    size_t first = field.find_first_not_of(' ');
    return first == std::string::npos ? "" : field.substr(first, field.find_last_not_of(' ') - first + 1);
}

}  // namespace kesto::testing
