/*
 * Lays one found entry out at fixed columns: the line starts as blanks and each field is written
 * over them, so what a field leaves untouched stays a space. The entry comes from the session's
 * search record, which a search must have filled first.
 */
#include "shell/commands/dir_entry_line.h"

#include "shell/commands/clock_text.h"
#include "shell/paths/paths_search.h"
#include "termio/format.h"

namespace kesto {

namespace {

constexpr size_t kExtensionColumn = 9;
constexpr size_t kSizeColumn = 13;
constexpr size_t kDateColumn = 23;
constexpr size_t kTimeColumn = 33;

void PutName(const uint8_t* found, uint8_t* out) {
    // "." and ".." are names of their own, not an empty name with an extension.
    size_t i = 0;
    bool dots = found[0] == '.';
    // The name stops at 8 characters, and the rest up to the dot is passed over: README.TXT puts
    // README at column 0 and TXT at column 9.
    for (; found[i] != 0 && (dots || found[i] != '.') && i < 8; ++i) out[i] = found[i];
    if (dots) return;
    while (found[i] != 0 && found[i] != '.') ++i;
    if (found[i] != '.') return;
    ++i;
    for (size_t e = 0; e < 3 && found[i + e] != 0; ++e) out[kExtensionColumn + e] = found[i + e];
}

}  // namespace

size_t DirEntryLine(ShellSession& s, uint8_t* out) {
    for (size_t i = 0; i < kDirEntryWidth; ++i) out[i] = ' ';
    PutName(FoundName(s), out);
    if ((FoundAttributes(s) & kAttrDirectory) != 0) {
        const char kDir[] = "<DIR>";
        for (size_t i = 0; i < 5; ++i) out[kSizeColumn + i] = static_cast<uint8_t>(kDir[i]);
    } else {
        FormatDword8(out + kSizeColumn, FoundSize(s));
    }
    uint16_t date = FoundDate(s);
    // A date of 0 ends the line after the size column, and the time is not looked at.
    if (date == 0) {
        out[kDirEntryUndatedWidth] = 0;
        return kDirEntryUndatedWidth;
    }
    const CountrySettings& country = s.frame.country;
    // The top seven bits count years from 1980: 44 gives 2024, shown as 24.
    uint8_t year = static_cast<uint8_t>((1980 + (date >> 9)) % 100);
    uint8_t month = static_cast<uint8_t>((date >> 5) & 0x0F);
    uint8_t day = static_cast<uint8_t>(date & 0x1F);
    DateText(country, month, day, year, out + kDateColumn);
    if (out[kDateColumn] == '0') out[kDateColumn] = ' ';

    uint16_t time = FoundTime(s);
    ClockHour hour = ShownHour(country, static_cast<uint8_t>(time >> 11));
    TwoDigitsBlank(out + kTimeColumn, hour.hour);
    out[kTimeColumn + 2] = country.timeSeparator;
    TwoDigits(out + kTimeColumn + 3, static_cast<uint8_t>((time >> 5) & 0x3F));
    out[kTimeColumn + 5] = hour.suffix;
    out[kDirEntryWidth] = 0;
    return kDirEntryWidth;
}

}  // namespace kesto
