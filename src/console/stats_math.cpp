/*
 * Turns the host's counters into figures and the figures into fixed-width text. Ratio and
 * RingAverage condense samples, Percentages splits a total into shares, and the remaining
 * functions fill buffers the caller owns, without an end mark. The only state is the accumulator
 * in Percentages, so one object serves one set of shares.
 */
#include "console/stats_math.h"

#include "termio/format.h"

namespace kesto {

uint16_t Ratio(uint16_t timeSum, uint16_t countSum) {
    if (countSum == 0) return 0;
    // Widened before multiplying: 37 hundredths over 5 counts give 370 / 5 = 74 milliseconds.
    uint32_t r = static_cast<uint32_t>(timeSum) * 10 / countSum;
    return r > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(r);
}

uint16_t RingAverage(const uint16_t* ring, uint16_t n) {
    if (n == 0) return 0;
    uint16_t sum = 0;
    for (uint16_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + ring[i]);
    // Adding n / 2 rounds to nearest: sum 17 over 5 entries gives 19 / 5 = 3.
    return static_cast<uint16_t>((static_cast<uint32_t>(sum) + n / 2) / n);
}

uint8_t Percentages::Next(uint16_t part, uint16_t total) {
    if (total == 0) return 0;
    uint32_t scaled = static_cast<uint32_t>(part) * 100;
    uint32_t p = scaled / total;
    if (scaled % total >= total / 2u) ++p;
    accumulator = static_cast<uint16_t>(accumulator + p);
    // A share that would carry the sum past 100 gives up one; one already
    // at 0 stays 0.
    if (accumulator > 100 && p > 0) --p;
    return static_cast<uint8_t>(p > 100 ? 100 : p);
}

namespace {

void RightAligned(uint8_t* field, int width, uint32_t value) {
    for (int i = width - 1; i >= 0; --i) {
        field[i] = static_cast<uint8_t>(i == width - 1 || value != 0 ? '0' + value % 10 : ' ');
        value /= 10;
    }
}

}  // namespace

void PercentBar(uint8_t* text27, uint8_t percent, uint8_t barCharacter) {
    // Rounds up, so 1 percent already shows a mark; 96 to 99 give 20, and only 100 gives 21.
    int n = percent >= 100 ? 21 : (percent + 4) / 5;
    int i = 0;
    for (; i < n; ++i) text27[i] = barCharacter;
    for (; i < 24; ++i) text27[i] = ' ';
    FormatByte3(text27 + 24, percent);
}

void MillisecondBar(uint8_t* text26, uint16_t value, uint8_t barCharacter) {
    // Rounds up to whole hundreds: 250 gives 3 marks, and anything from 1901 gives 20.
    uint32_t v = value + 99u;
    int n = static_cast<int>((v < 2000 ? v : 2000) / 100);
    int i = 0;
    for (; i < n; ++i) text26[i] = barCharacter;
    for (; i < 21; ++i) text26[i] = ' ';
    FormatWord5(text26 + 21, value);
}

void SecondsText(uint8_t* text9, uint32_t hundredths) {
    uint32_t whole = hundredths / 100;
    // Six integer places: the units always a digit, the rest blank when 0.
    RightAligned(text9, 6, whole % 1000000);
    text9[6] = '.';
    TwoDigits(text9 + 7, static_cast<uint8_t>(hundredths % 100));
}

void SinceResetText(uint8_t* text8, uint32_t hundredths) {
    // Half a second is added first so that a carry reaches the minutes and hours: 359950 becomes
    // 01:00:00.
    uint32_t s = hundredths + 50;
    uint32_t minutes = s / 6000;
    uint32_t seconds = s % 6000 / 100;
    uint32_t hours = minutes / 60;
    TwoDigits(text8, static_cast<uint8_t>(hours % 99));
    text8[2] = ':';
    TwoDigits(text8 + 3, static_cast<uint8_t>(minutes % 60));
    text8[5] = ':';
    TwoDigits(text8 + 6, static_cast<uint8_t>(seconds));
}

}  // namespace kesto
