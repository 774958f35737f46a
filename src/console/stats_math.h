// The arithmetic of the performance figures: ratios of the host's counters,
// ring averages, percentages that add up to 100, and the texts of the bars,
// the seconds figures and the time since reset. Pure functions.
#pragma once

#include <cstdint>

namespace kesto {

// The average of time sum t over count sum c, times 10: with times in
// hundredths of a second, milliseconds. 0 for no count, 65535 when it does
// not fit in a word.
uint16_t Ratio(uint16_t timeSum, uint16_t countSum);

// The rounded average of the first n entries of a ring (16-bit sum); 0 for n 0.
uint16_t RingAverage(const uint16_t* ring, uint16_t n);

// Percentages of total that together never pass 100: each rounds to
// nearest; when the running sum passes 100, that one shows one less.
struct Percentages {
    uint16_t accumulator = 0;
    uint8_t Next(uint16_t part, uint16_t total);
};

// 27 characters: the bar (100 gives 21 characters), blanks, p in 3.
void PercentBar(uint8_t* text27, uint8_t percent, uint8_t barCharacter);
// 26 characters: the bar (at most 20 characters), blanks, v in 5.
void MillisecondBar(uint8_t* text26, uint16_t value, uint8_t barCharacter);
// 9 characters: hundredths shown as ddddddd.dd with leading blanks; the
// figure shows the last 8.
void SecondsText(uint8_t* text9, uint32_t hundredths);
// "hh:mm:ss" from hundredths, rounded; hours modulo 99.
void SinceResetText(uint8_t* text8, uint32_t hundredths);

}  // namespace kesto
