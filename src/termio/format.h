// Fixed-width fields filled into prepared text templates. Number fields are
// right-aligned: leading zeros are blanks, the units position is always a
// digit. Each routine writes exactly its width at `field`, which may lie in a
// shared template or in the line's UDATA.
#pragma once

#include <cstddef>
#include <cstdint>

// AsciiUpper, with which the tools read what is typed.
#include "platform/memory/ascii.h"

namespace kesto {

void FormatByte3(uint8_t* field, uint8_t value);
void FormatByte5(uint8_t* field, uint8_t value);
void FormatWord5(uint8_t* field, uint16_t value);
// Values from 100,000,000 on show as 99999999.
void FormatDword8(uint8_t* field, uint32_t value);
void FormatDword10(uint8_t* field, uint32_t value);

// Two characters, tens then units, leading zero kept (7 gives "07"); values
// from 100 on give their last two digits.
void TwoDigits(uint8_t* field, uint8_t value);
// The same with a leading zero blanked (7 gives " 7").
void TwoDigitsBlank(uint8_t* field, uint8_t value);
// The TwoDigitsBlank pair as a word that, stored little-endian, puts the tens
// character first.
uint16_t TwoDigitsBlankWord(uint8_t value);

// "MM/DD/YY" from three bytes, each as TwoDigits (8 characters).
inline constexpr size_t kDateWidth = 8;
void FormatDate(uint8_t* field, const uint8_t date[3]);
// FormatDate of the first three bytes, two blanks, then "hh:mm" from the last
// two (15 characters).
inline constexpr size_t kDateTimeWidth = 15;
void FormatDateTime(uint8_t* field, const uint8_t dateTime[5]);

// Copies the digits of a right-aligned 5-character number field, without its
// leading blanks, to the start of dest; returns how many were copied.
size_t LeftAlign5(uint8_t* dest, const uint8_t* field5);

// 8 characters, bit 7 first: "X" for a set bit, "." for a clear one.
void FormatBits(uint8_t* field, uint8_t value);

}  // namespace kesto
