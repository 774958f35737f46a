// Time and date in the country's formats, as the prompt, TIME, DATE and the
// directory listing show them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/host_info.h"
#include "shell/paths/dos_calls.h"

namespace kesto {

inline constexpr size_t kTimeTextWidth = 12;
inline constexpr size_t kDateTextWidth = 8;
inline constexpr size_t kDayNameWidth = 4;

bool UsesClock24(const CountrySettings& country);

// The hour as the clock shows it (1-12 on a 12-hour clock) and its suffix:
// "a" before noon, "p" from noon, a space on a 24-hour clock.
struct ClockHour {
    uint8_t hour;
    uint8_t suffix;
};
ClockHour ShownHour(const CountrySettings& country, uint8_t hour);

// hh:mm:ss.cc and the suffix, the hour's leading 0 as a space (12 characters).
void TimeText(const CountrySettings& country, const DosTime& time, uint8_t* out);

// Three two-digit fields (month, day, year modulo 100) in the country's
// order with its separator at positions 2 and 5 (8 characters).
void DateText(const CountrySettings& country, uint8_t month, uint8_t day, uint8_t year, uint8_t* out);

// "Sun " ... "Sat " by DOS's day of the week, 0 = Sunday (4 characters).
const char* DayName(uint8_t dayOfWeek);

}  // namespace kesto
