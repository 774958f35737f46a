/*
 * Formats times and dates by writing each field at a fixed position in the caller's buffer. No
 * terminating 0 is written, so callers that print the text add their own end mark.
 */
#include "shell/commands/clock_text.h"

#include "termio/format.h"

namespace kesto {

// Only the lowest bit decides; the others are ignored.
bool UsesClock24(const CountrySettings& country) { return (country.clock24 & 0x01) != 0; }

ClockHour ShownHour(const CountrySettings& country, uint8_t hour) {
    if (UsesClock24(country)) return ClockHour{hour, ' '};
    uint8_t suffix = hour < 12 ? 'a' : 'p';
    uint8_t shown = static_cast<uint8_t>(hour % 12);
    // Hour 0 gives 12 "a", 12 gives 12 "p" and 13 gives 1 "p".
    return ClockHour{shown == 0 ? uint8_t{12} : shown, suffix};
}

void TimeText(const CountrySettings& country, const DosTime& time, uint8_t* out) {
    ClockHour hour = ShownHour(country, time.hour);
    TwoDigitsBlank(out, hour.hour);
    out[2] = country.timeSeparator;
    TwoDigits(out + 3, time.minute);
    out[5] = country.timeSeparator;
    TwoDigits(out + 6, time.second);
    out[8] = '.';
    TwoDigits(out + 9, time.hundredths);
    out[11] = hour.suffix;
}

void DateText(const CountrySettings& country, uint8_t month, uint8_t day, uint8_t year, uint8_t* out) {
    year = static_cast<uint8_t>(year % 100);
    // Month, day, year also serves any dateOrder other than 1 and 2.
    uint8_t fields[3] = {month, day, year};
    if (country.dateOrder == 1) {
        fields[0] = day;
        fields[1] = month;
    } else if (country.dateOrder == 2) {
        fields[0] = year;
        fields[1] = month;
        fields[2] = day;
    }
    TwoDigits(out, fields[0]);
    out[2] = country.dateSeparator;
    TwoDigits(out + 3, fields[1]);
    out[5] = country.dateSeparator;
    TwoDigits(out + 6, fields[2]);
}

const char* DayName(uint8_t dayOfWeek) {
    static const char* const kDays[] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "};
    // The remainder keeps the index inside the seven names.
    return kDays[dayOfWeek % 7];
}

}  // namespace kesto
