// The composition's own per-line fields in UDATA: the OPTDATA text, the
// dispatch's outcome and the stored settings block.
#pragma once

#include <cstdint>

#include "platform/memory/fixed_text.h"

namespace kesto {

inline constexpr int kOptTextSize = 128;
inline constexpr int kSettingsBufferSize = 4096 + 8;  // the save zeroes 4,099 bytes

struct ModuleState {
    FixedText<kOptTextSize> optText;  // 0-terminated: at most kOptTextSize - 1 characters
    bool toolRefused;                 // the selected tool refused to start (userlog editor busy)
    uint8_t settingsBuffer[kSettingsBufferSize];
};

}  // namespace kesto
