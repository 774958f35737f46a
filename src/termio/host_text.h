// The two ends of a text on its way to the host: 0x00 ends a message (its
// trailing blanks go and the output line ends), 0x80 a prompt (blanks stay,
// the cursor stays after it). A text cannot carry either byte inside it.
#pragma once

#include <cstdint>

namespace kesto {

inline constexpr uint8_t kMessageEnd = 0x00;
inline constexpr uint8_t kPromptEnd = 0x80;

}  // namespace kesto
