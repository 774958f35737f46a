// State of the module shared by all lines: the only places where lines meet.
#pragma once

#include <cstdint>

#include "frame/host_info.h"

namespace kesto {

inline constexpr int kMaxLines = 97;  // line numbers 0..96

struct ModuleShared {
    uint8_t userlogEditLock = 0;   // 0 free, else line number + 1 of the holder
    uint8_t statsSamplerLock = 0;  // 0 free, else line number + 1 of the holder
    uint8_t inModuleFlags[kMaxLines] = {};
    HostLayout layout;
    uint8_t searchPathValue[128] = {};
};

// Claims a shared lock by test-and-set; no host call may stand between the two.
inline bool ClaimLock(uint8_t& lock, uint8_t line) {
    if (lock != 0) return false;
    lock = static_cast<uint8_t>(line + 1);
    return true;
}

// Releases a lock only when this line holds it.
inline void ReleaseLock(uint8_t& lock, uint8_t line) {
    if (lock == line + 1) lock = 0;
}

}  // namespace kesto
