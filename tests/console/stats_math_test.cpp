/*
 * Checks the arithmetic and the fixed-width text of the console's statistics against exact
 * results. The table tests run their rows under SCOPED_TRACE, so a failure names its row and the
 * loop goes on to the next. The text functions fill a byte array supplied by the test, and Text
 * copies a given number of those bytes, so no terminator is needed. The rows sit mostly at the
 * edges: zero counts, 16-bit overflow, rounding and leading digits that no longer fit.
 */
#include "console/stats_math.h"

#include <gtest/gtest.h>

#include <string>

namespace kesto {
namespace {

std::string Text(const uint8_t* bytes, size_t n) { return std::string(reinterpret_cast<const char*>(bytes), n); }

TEST(ConsoleStats, RatioIsMillisecondsWithZeroCountAndOverflow) {
    // The result is time * 10 / count without its fraction: 10 * 10 / 3 gives 33. A count of 0
    // gives 0, and 6554 * 10 = 65540 exceeds 16 bits, so it is held at 65535.
    struct Row {
        const char* name;
        uint16_t time, count, expected;
    } rows[] = {
        {"no count", 500, 0, 0},
        {"nothing", 0, 0, 0},
        {"one hundredth each", 7, 7, 10},
        {"rounds down", 10, 3, 33},
        {"largest that fits", 6553, 1, 65530},
        {"overflow", 6554, 1, 65535},
        {"overflow of the word sums", 65535, 1, 65535},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Ratio(r.time, r.count), r.expected);
    }
}

TEST(ConsoleStats, RingAverageRoundsAndSumsInSixteenBits) {
    const uint16_t oneSample[10] = {100};
    EXPECT_EQ(RingAverage(oneSample, 10), 10);  // right after start: a tenth of the sample
    const uint16_t halves[4] = {1, 1, 0, 0};
    EXPECT_EQ(RingAverage(halves, 4), 1);  // 2 + 2 div 4
    const uint16_t wrapping[2] = {65535, 3};
    EXPECT_EQ(RingAverage(wrapping, 2), 1);  // the sum wraps to 2
    EXPECT_EQ(RingAverage(oneSample, 0), 0);
}

TEST(ConsoleStats, PercentagesNeverAddUpBeyondOneHundred) {
    struct Row {
        const char* name;
        uint16_t disk, cpu, idle;
        uint8_t shownDisk, shownCpu, shownIdle;
    } rows[] = {
        {"thirds: each rounds up, the last gives one", 1, 1, 1, 34, 34, 33},
        {"disk 51 and cpu 50 after rounding: cpu gives one", 51, 50, 0, 51, 49, 0},
        {"all idle", 0, 0, 7, 0, 0, 100},
        {"rounding up of each", 2, 2, 5, 22, 22, 56},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        uint16_t total = static_cast<uint16_t>(r.disk + r.cpu + r.idle);
        // Next remembers what it has handed out, so each row needs a new object and the calls must
        // keep this order. In the second row 50 of 101 shows as 49 only because 51 went before it.
        Percentages p;
        EXPECT_EQ(p.Next(r.disk, total), r.shownDisk);
        EXPECT_EQ(p.Next(r.cpu, total), r.shownCpu);
        EXPECT_EQ(p.Next(r.idle, total), r.shownIdle);
    }
}

TEST(ConsoleStats, PercentBarLengths) {
    // A non-zero value gets percent / 5 + 1 marks: 96 gives 19 + 1 = 20 and 100 gives 21.
    struct Row {
        uint8_t percent;
        const char* text;
    } rows[] = {
        {0, "                          0"},  {1, "#                         1"},   {96, "####################     96"},
        {99, "####################     99"}, {100, "#####################   100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        uint8_t text[27];
        PercentBar(text, r.percent, '#');
        EXPECT_EQ(Text(text, 27), r.text);
    }
}

TEST(ConsoleStats, MillisecondBarLengths) {
    // Here hundreds are rounded up: 100 is one mark, 1901 is 20, and larger values stay at 20.
    struct Row {
        uint16_t value;
        const char* text;
    } rows[] = {
        {0, "                         0"},    {1, "#                        1"},
        {99, "#                       99"},   {100, "#                      100"},
        {1901, "####################  1901"}, {65535, "#################### 65535"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        uint8_t text[26];
        MillisecondBar(text, r.value, '#');
        EXPECT_EQ(Text(text, 26), r.text);
    }
}

TEST(ConsoleStats, SecondsTextShowsItsLastEightCharacters) {
    struct Row {
        uint32_t hundredths;
        const char* shown;
    } rows[] = {
        {0, "    0.00"},        {12345, "  123.45"},
        {9999999, "99999.99"},  {10000000, "00000.00"},  // 100,000 s loses its leading digit
        {10012345, "00123.45"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hundredths);
        // Byte 0 is left out of the comparison; it is where the ninth character of 100000.00 goes.
        uint8_t text[9];
        SecondsText(text, r.hundredths);
        EXPECT_EQ(Text(text + 1, 8), r.shown);
    }
}

TEST(ConsoleStats, TimeSinceResetRoundsAndWrapsAtNinetyNineHours) {
    // Half a second rounds up. Hours are taken modulo 99, so 100 hours show as 01.
    struct Row {
        uint32_t hundredths;
        const char* text;
    } rows[] = {
        {0, "00:00:00"},
        {49, "00:00:00"},
        {50, "00:00:01"},
        {(3600u + 61u) * 100u, "01:01:01"},
        {99u * 3600u * 100u, "00:00:00"},
        {(100u * 3600u + 5u) * 100u, "01:00:05"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        uint8_t text[8];
        SinceResetText(text, r.hundredths);
        EXPECT_EQ(Text(text, 8), r.text);
    }
}

}  // namespace
}  // namespace kesto
