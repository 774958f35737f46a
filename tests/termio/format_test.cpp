/*
 * Checks the writers of fixed-width numbers, dates and bit patterns against their exact
 * characters. Each table row carries a lambda that writes one field, and Field runs it on a buffer
 * of '#' bytes, so that a write past the width shows up. The fields carry no terminating 0, which
 * is why results are cut out by width or by returned count before they are compared.
 */
#include "termio/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace kesto {
namespace {

// Runs fill on a marked buffer and returns the first width bytes. The width must stay below 16,
// because the byte after the field is read as a marker; the 15 characters of a date with time
// leave just that one.
std::string Field(size_t width, const std::function<void(uint8_t*)>& fill) {
    uint8_t buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    fill(buffer);
    // Nothing beyond the field's width is touched.
    EXPECT_EQ(buffer[width], '#');
    return std::string(buffer, buffer + width);
}

// One row for the fixed-width writers. The expected text must be exactly width characters long,
// blanks included, since it is compared with the whole field.
struct NumberCase {
    const char* name;
    size_t width;
    std::function<void(uint8_t*)> fill;
    const char* expected;
};

TEST(NumberFields, RightAlignedWithBlanksForLeadingZeros) {
    // Only zeros before the first digit become blanks: 10000 and 1000000000 must keep the zeros
    // that follow their 1, and a value of 0 keeps its last digit. FormatDword8 has no room for the
    // nine digits of 100000000 and gives 99999999 instead.
    const NumberCase cases[] = {
        {"FormatWord5 0", 5, [](uint8_t* f) { FormatWord5(f, 0); }, "    0"},
        {"FormatWord5 65535", 5, [](uint8_t* f) { FormatWord5(f, 65535); }, "65535"},
        {"FormatWord5 10000", 5, [](uint8_t* f) { FormatWord5(f, 10000); }, "10000"},
        {"FormatWord5 907", 5, [](uint8_t* f) { FormatWord5(f, 907); }, "  907"},
        {"FormatByte3 7", 3, [](uint8_t* f) { FormatByte3(f, 7); }, "  7"},
        {"FormatByte3 255", 3, [](uint8_t* f) { FormatByte3(f, 255); }, "255"},
        {"FormatByte5 100", 5, [](uint8_t* f) { FormatByte5(f, 100); }, "  100"},
        {"FormatDword8 12345678", 8, [](uint8_t* f) { FormatDword8(f, 12345678); }, "12345678"},
        {"FormatDword8 100000", 8, [](uint8_t* f) { FormatDword8(f, 100000); }, "  100000"},
        {"FormatDword8 99999", 8, [](uint8_t* f) { FormatDword8(f, 99999); }, "   99999"},
        {"FormatDword8 0", 8, [](uint8_t* f) { FormatDword8(f, 0); }, "       0"},
        {"FormatDword8 past its limit", 8, [](uint8_t* f) { FormatDword8(f, 100000000); }, "99999999"},
        {"FormatDword10 4294967295", 10, [](uint8_t* f) { FormatDword10(f, 4294967295u); }, "4294967295"},
        {"FormatDword10 1000000000", 10, [](uint8_t* f) { FormatDword10(f, 1000000000u); }, "1000000000"},
        {"FormatDword10 10", 10, [](uint8_t* f) { FormatDword10(f, 10); }, "        10"},
    };
    for (const NumberCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Field(row.width, row.fill), row.expected);
    }
}

TEST(TwoDigitFields, KeepOrBlankTheLeadingZero) {
    const NumberCase cases[] = {
        {"TwoDigits 7", 2, [](uint8_t* f) { TwoDigits(f, 7); }, "07"},
        {"TwoDigits 0", 2, [](uint8_t* f) { TwoDigits(f, 0); }, "00"},
        {"TwoDigits 99", 2, [](uint8_t* f) { TwoDigits(f, 99); }, "99"},
        {"TwoDigits 123 gives its last two", 2, [](uint8_t* f) { TwoDigits(f, 123); }, "23"},
        {"TwoDigitsBlank 7", 2, [](uint8_t* f) { TwoDigitsBlank(f, 7); }, " 7"},
        {"TwoDigitsBlank 0", 2, [](uint8_t* f) { TwoDigitsBlank(f, 0); }, " 0"},
        {"TwoDigitsBlank 40", 2, [](uint8_t* f) { TwoDigitsBlank(f, 40); }, "40"},
    };
    for (const NumberCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Field(row.width, row.fill), row.expected);
    }
    // The word holds the first character in its low byte, so storing it on a little-endian machine
    // puts the blank before the 7.
    uint16_t word = TwoDigitsBlankWord(7);
    EXPECT_EQ(word & 0xFF, ' ');
    EXPECT_EQ(word >> 8, '7');
}

TEST(DateFields, FixedSeparators) {
    const uint8_t date[] = {3, 9, 94};
    EXPECT_EQ(Field(kDateWidth, [&](uint8_t* f) { FormatDate(f, date); }), "03/09/94");
    // The bytes stand in the order they are printed: month, day, year, then hour and minute, each
    // as two digits with its leading zero.
    const uint8_t dateTime[] = {12, 31, 99, 7, 5};
    EXPECT_EQ(Field(kDateTimeWidth, [&](uint8_t* f) { FormatDateTime(f, dateTime); }), "12/31/99  07:05");
}

TEST(LeftAlign5, CopiesTheDigitsWithoutLeadingBlanks) {
    struct Case {
        const char* field;
        const char* expected;
    };
    const Case cases[] = {{"  907", "907"}, {"    0", "0"}, {"65535", "65535"}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.field);
        uint8_t dest[8];
        std::memset(dest, '#', sizeof dest);
        size_t n = LeftAlign5(dest, reinterpret_cast<const uint8_t*>(row.field));
        EXPECT_EQ(std::string(dest, dest + n), row.expected);
        // The marker right after the copied digits must survive, so neither a 0 nor padding is
        // written: "  907" returns 3 and leaves dest[3] alone.
        EXPECT_EQ(dest[n], '#');
    }
}

TEST(FormatBits, BitSevenFirst) {
    // A set bit prints as X and a clear one as a dot: 0xA5 is 1010 0101 and gives X.X..X.X.
    const NumberCase cases[] = {
        {"0xA5", 8, [](uint8_t* f) { FormatBits(f, 0xA5); }, "X.X..X.X"},
        {"0x00", 8, [](uint8_t* f) { FormatBits(f, 0x00); }, "........"},
        {"0x81", 8, [](uint8_t* f) { FormatBits(f, 0x81); }, "X......X"},
    };
    for (const NumberCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Field(row.width, row.fill), row.expected);
    }
}

}  // namespace
}  // namespace kesto
