/*
 * Checks the helpers that work on raw text bytes: upper-casing, text lengths, and searches for the
 * first byte that ends a run. The early tests use tables of chosen cases; the run searches go
 * through positions and byte values and compare with a result worked out plainly in the test. The
 * copying searches are measured against the searches that do not copy, so their expected lengths
 * are only as good as the tests before them.
 */
#include "platform/memory/ascii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kesto {
namespace {

TEST(AsciiUpper, OnlyAsciiLetters) {
    struct Case {
        uint8_t in;
        uint8_t out;
    };
    // '@' and '`' lie just before 'A' and 'a', and '{' just after 'z', so a range that is off by
    // one there shows up.
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'m', 'M'}, {'A', 'A'},   {'Z', 'Z'},   {'{', '{'},
        {'`', '`'},   {'@', '@'},   {'0', '0'}, {0x00, 0x00}, {0x84, 0x84},  // a national letter stays
        {0xE1, 0xE1}, {0xFF, 0xFF},
    };
    for (const Case& row : cases) {
        // As an int the byte is printed as a number, also where it is no printable character.
        SCOPED_TRACE(int{row.in});
        EXPECT_EQ(AsciiUpper(row.in), row.out);
        // Where char is signed, 0x84 and above arrive here as negative values and must come back
        // unchanged.
        EXPECT_EQ(AsciiUpper(static_cast<char>(row.in)), static_cast<char>(row.out));
    }
    static_assert(AsciiUpper(uint8_t{'q'}) == 'Q');
}

TEST(AsciiUpper, InPlaceTouchesOnlyItsSpan) {
    uint8_t text[] = "dir c:\\bbs";
    // The 5 bytes are "dir c"; the letters of "bbs" lie outside the span and stay lower case.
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
    // PrintTextLength also ends at 0x80: "Name? " is 6 characters long, while TextLength counts on
    // over the mark and "rest" to 11. The rows without a 0 must be stopped by their maximum, since
    // nothing else ends them.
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
        // kUnboundedText would make a span reaching far past the row's bytes, so the span form is
        // tried only where the maximum lies within them.
        if (row.maxLength <= row.bytes.size()) {
            EXPECT_EQ(TextLength(std::span<const uint8_t>(bytes, row.maxLength)), row.text);
        }
    }
}

TEST(TextLength, NullTextIsEmpty) {
    EXPECT_EQ(TextLength(nullptr), 0u);
    EXPECT_EQ(PrintTextLength(nullptr), 0u);
}

// Every byte value at every place of a printable text, against the plain
// byte-by-byte reading; the word-at-a-time test must neither stop early nor
// run past the first byte outside 0x20..0x7E.
TEST(PrintableAsciiRun, StopsAtTheFirstByteOutsidePrintableAscii) {
    for (size_t place = 0; place < 20; ++place) {
        for (int value = 0; value < 256; ++value) {
            uint8_t text[20];
            // The letters 'A' to 'T' are all printable, so the placed byte is the only one that
            // can end the run.
            for (size_t i = 0; i < sizeof text; ++i) text[i] = static_cast<uint8_t>('A' + i);
            text[place] = static_cast<uint8_t>(value);
            const bool printable = value >= 0x20 && value < 0x7F;
            // The text ends well after the byte, just after it, or just before it. With a 0 at
            // place 5 the lengths 20, 6 and 5 all give 5, the last because the text itself ends
            // there.
            for (size_t length : {sizeof text, place + 1, place}) {
                SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place << ", length " << length);
                EXPECT_EQ(PrintableAsciiRun(text, length), printable ? length : std::min(place, length));
            }
        }
    }
}

// The same for the block-at-a-time search of a few byte values: texts long
// enough for whole blocks and an overlapping last one, each stop value at
// every place, against the plain reading.
TEST(RunBeforeAnyOf, StopsAtTheFirstOfItsBytesWhereverItLies) {
    constexpr size_t kLongest = 53;
    for (size_t length = 0; length <= kLongest; ++length) {
        // At place == length the byte lies just past the text, which is why the buffer has one
        // byte more. A stop value there must not shorten the run.
        for (size_t place = 0; place <= length; ++place) {
            for (int value = 0; value < 256; ++value) {
                uint8_t text[kLongest + 1];
                for (size_t i = 0; i < sizeof text; ++i) text[i] = static_cast<uint8_t>('a' + i % 26);
                text[place] = static_cast<uint8_t>(value);
                const bool stop = value == 0x00 || value == 0x80 || value == '\r' || value == 0x08;
                const size_t expected = stop && place < length ? place : length;
                SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place << ", length " << length);
                // The extra parentheses keep the macro from splitting its argument at the
                // template's commas.
                EXPECT_EQ((RunBeforeAnyOf<0x00, 0x80, '\r', 0x08>(text, length)), expected);
                const bool printable = value >= 0x20 && value < 0x7F;
                EXPECT_EQ(PrintableAsciiRun(text, length), !printable && place < length ? place : length);
            }
        }
    }
}

// The copying searches find the same run and copy it, writing nothing past
// the length they were given.
TEST(CopyRunBefore, CopiesTheRunAndStaysWithinTheLength) {
    constexpr size_t kLongest = 53;
    constexpr uint8_t kUntouched = 0xEE;
    for (size_t length = 0; length <= kLongest; ++length) {
        for (size_t place = 0; place <= length; ++place) {
            // 0x1F, 0x7F and 0xFF end only the printable run, 0x41 ends neither, and the others
            // end both.
            for (int value : {0x00, 0x08, 0x0D, 0x1F, 0x41, 0x7F, 0x80, 0xFF}) {
                uint8_t text[kLongest + 1];
                for (size_t i = 0; i < sizeof text; ++i) text[i] = static_cast<uint8_t>('a' + i % 26);
                text[place] = static_cast<uint8_t>(value);
                SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place << ", length " << length);
                uint8_t to[kLongest + 1];
                std::fill(std::begin(to), std::end(to), kUntouched);
                const size_t any = CopyRunBeforeAnyOf<0x00, 0x80, '\r', 0x08>(text, length, to);
                EXPECT_EQ(any, (RunBeforeAnyOf<0x00, 0x80, '\r', 0x08>(text, length)));
                EXPECT_TRUE(std::equal(text, text + any, to));
                // Bytes between the end of the run and length are not checked, so a copy may write
                // whole blocks there, but not beyond length.
                EXPECT_EQ(to[length], kUntouched);
                // Filled afresh, so that the second copy is not judged by what the first left
                // behind.
                std::fill(std::begin(to), std::end(to), kUntouched);
                const size_t printable = CopyPrintableAsciiRun(text, length, to);
                EXPECT_EQ(printable, PrintableAsciiRun(text, length));
                EXPECT_TRUE(std::equal(text, text + printable, to));
                EXPECT_EQ(to[length], kUntouched);
            }
        }
    }
}

}  // namespace
}  // namespace kesto
