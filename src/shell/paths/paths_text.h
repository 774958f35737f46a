// Small helpers on the 0-terminated byte texts the path routines pass around;
// their length and upper case are the memory layer's TextLength and AsciiUpper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory/ascii.h"

namespace kesto::path_text {

inline constexpr uint8_t kBackslash = '\\';

inline bool IsDriveLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// X:\ exactly.
inline bool IsRoot(const uint8_t* path) {
    return IsDriveLetter(path[0]) && path[1] == ':' && path[2] == kBackslash && path[3] == 0;
}

// X:\ or X:\NAME... with no trailing backslash, of at most maxLength characters.
inline bool IsFullPath(const uint8_t* path, size_t maxLength) {
    if (!IsDriveLetter(path[0]) || path[1] != ':' || path[2] != kBackslash) return false;
    size_t n = TextLength(path);
    if (n > maxLength) return false;
    return n == 3 || path[n - 1] != kBackslash;
}

inline void Copy(uint8_t* to, const uint8_t* from, size_t n) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
    to[n] = 0;
}

}  // namespace kesto::path_text
