/*
 * Writes numbers, dates and bit patterns as fixed-width text into the caller's field. No routine
 * adds a terminator, so the caller must supply the room and the end of the text. The numeric
 * columns share RightAligned, while dates and times are put together from TwoDigits.
 */
#include "termio/format.h"

#include "platform/memory/little_endian.h"

namespace kesto {

namespace {

constexpr uint8_t kBlank = ' ';

uint8_t Digit(uint32_t d) { return static_cast<uint8_t>('0' + d); }

// Writes the digits of value (below 10^width) right-aligned in width
// positions, blanks for the leading zeros; the units are always a digit.
// The high positions are found by repeated subtraction, the low five by
// division, so no position ever holds more than one digit.
void RightAligned(uint8_t* field, uint32_t value, int width) {
    static constexpr uint32_t kPowers[] = {1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
    bool leading = true;
    // Width 3 starts at 100, the eighth entry; width must lie between 1 and 10.
    const uint32_t* power = kPowers + (10 - width);
    for (int i = 0; i < width; ++i, ++power) {
        uint32_t digit = 0;
        if (*power >= 100000) {
            while (value >= *power) {
                value -= *power;
                ++digit;
            }
        } else {
            digit = value / *power;
            value %= *power;
        }
        bool units = i == width - 1;
        // Once a digit is written, later zeros are too: 105 in width 5 gives two blanks and 105.
        if (digit != 0 || units) leading = false;
        field[i] = leading ? kBlank : Digit(digit);
    }
}

}  // namespace

void FormatByte3(uint8_t* field, uint8_t value) { RightAligned(field, value, 3); }
void FormatByte5(uint8_t* field, uint8_t value) { RightAligned(field, value, 5); }
void FormatWord5(uint8_t* field, uint16_t value) { RightAligned(field, value, 5); }

void FormatDword8(uint8_t* field, uint32_t value) {
    constexpr uint32_t kLargest = 99999999;
    // 100000000 would count to 10 in the first position and come out as ":".
    RightAligned(field, value > kLargest ? kLargest : value, 8);
}

void FormatDword10(uint8_t* field, uint32_t value) { RightAligned(field, value, 10); }

void TwoDigits(uint8_t* field, uint8_t value) {
    // Only the last two digits are kept: 105 gives 05.
    uint8_t v = static_cast<uint8_t>(value % 100);
    field[0] = Digit(v / 10u);
    field[1] = Digit(v % 10u);
}

void TwoDigitsBlank(uint8_t* field, uint8_t value) {
    TwoDigits(field, value);
    if (field[0] == '0') field[0] = kBlank;
}

// The first character is in the low byte: 7 gives 0x3720, which a little-endian store writes as a
// blank and then "7".
uint16_t TwoDigitsBlankWord(uint8_t value) {
    uint8_t pair[2];
    TwoDigitsBlank(pair, value);
    return LoadLe16(pair, 0);
}

void FormatDate(uint8_t* field, const uint8_t date[3]) {
    TwoDigits(field, date[0]);
    field[2] = '/';
    TwoDigits(field + 3, date[1]);
    field[5] = '/';
    TwoDigits(field + 6, date[2]);
}

void FormatDateTime(uint8_t* field, const uint8_t dateTime[5]) {
    FormatDate(field, dateTime);
    field[8] = kBlank;
    field[9] = kBlank;
    TwoDigits(field + 10, dateTime[3]);
    field[12] = ':';
    TwoDigits(field + 13, dateTime[4]);
}

size_t LeftAlign5(uint8_t* dest, const uint8_t* field5) {
    // The scan stops before the last position, so a field of five blanks still yields one
    // character.
    size_t from = 0;
    while (from < 4 && field5[from] == kBlank) ++from;
    size_t n = 0;
    for (size_t i = from; i < 5; ++i) dest[n++] = field5[i];
    return n;
}

void FormatBits(uint8_t* field, uint8_t value) {
    // Bit 7 comes first: 0x81 gives X......X.
    for (int bit = 7; bit >= 0; --bit) field[7 - bit] = (value >> bit) & 1 ? 'X' : '.';
}

}  // namespace kesto
