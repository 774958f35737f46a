// The country's date and time formats: what DOS's country information
// (function 0x38) tells, which the host configures and each line keeps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kesto {

struct CountrySettings {
    uint8_t dateOrder = 0;  // 0 month/day/year, 1 day/month/year, 2 year/month/day
    uint8_t dateSeparator = '-';
    uint8_t timeSeparator = ':';
    uint8_t clock24 = 0;  // bit 0 set = 24-hour clock

    friend bool operator==(const CountrySettings&, const CountrySettings&) = default;
};

// The 34-byte country information record function 0x38 fills.
namespace country_info {
inline constexpr size_t kSize = 34;
inline constexpr size_t kDateFormat = 0x00;
inline constexpr size_t kCurrency = 0x02;
inline constexpr size_t kThousands = 0x07;
inline constexpr size_t kDecimal = 0x09;
inline constexpr size_t kDateSeparator = 0x0B;
inline constexpr size_t kTimeSeparator = 0x0D;
inline constexpr size_t kCurrencyFormat = 0x0F;
inline constexpr size_t kDigits = 0x10;
inline constexpr size_t kTimeFormat = 0x11;
inline constexpr size_t kCaseMap = 0x12;  // far pointer
inline constexpr size_t kListSeparator = 0x16;
}  // namespace country_info

}  // namespace kesto
