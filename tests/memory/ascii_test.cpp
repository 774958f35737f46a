#include "platform/memory/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace kesto {
namespace {

TEST(AsciiUpper, OnlyAsciiLetters) {
    struct Case {
        uint8_t in;
        uint8_t out;
    };
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'m', 'M'}, {'A', 'A'},   {'Z', 'Z'},   {'{', '{'},
        {'`', '`'},   {'@', '@'},   {'0', '0'}, {0x00, 0x00}, {0x84, 0x84},  // a national letter stays
        {0xE1, 0xE1}, {0xFF, 0xFF},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(int{row.in});
        EXPECT_EQ(AsciiUpper(row.in), row.out);
        EXPECT_EQ(AsciiUpper(static_cast<char>(row.in)), static_cast<char>(row.out));
    }
    static_assert(AsciiUpper(uint8_t{'q'}) == 'Q');
}

TEST(AsciiUpper, InPlaceTouchesOnlyItsSpan) {
    uint8_t text[] = "dir c:\\bbs";
    AsciiUpperInPlace(std::span<uint8_t>(text, 5));
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(text)), "DIR C:\\bbs");
}

TEST(TextLength, EndsAtTheTerminatorOrTheMaximum) {
    struct Case {
        const char* name;
        std::string_view bytes;
        size_t maxLength;
        size_t text;   // TextLength
        size_t print;  // PrintTextLength
    };
    const Case cases[] = {
        {"empty", std::string_view("\0", 1), kUnboundedText, 0, 0},
        {"plain", std::string_view("DIR\0", 4), kUnboundedText, 3, 3},
        {"prompt mark", std::string_view("Name? \x80rest\0", 12), kUnboundedText, 11, 6},
        {"mark first", std::string_view("\x80\0", 2), kUnboundedText, 1, 0},
        {"cut by the maximum", std::string_view("ABCDEF\0", 7), 4, 4, 4},
        {"maximum at the end", std::string_view("ABCD", 4), 4, 4, 4},
        {"maximum zero", std::string_view("ABCD", 4), 0, 0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(row.bytes.data());
        EXPECT_EQ(TextLength(bytes, row.maxLength), row.text);
        EXPECT_EQ(PrintTextLength(bytes, row.maxLength), row.print);
        if (row.maxLength <= row.bytes.size()) {
            EXPECT_EQ(TextLength(std::span<const uint8_t>(bytes, row.maxLength)), row.text);
        }
    }
}

TEST(TextLength, NullTextIsEmpty) {
    EXPECT_EQ(TextLength(nullptr), 0u);
    EXPECT_EQ(PrintTextLength(nullptr), 0u);
}

}  // namespace
}  // namespace kesto
