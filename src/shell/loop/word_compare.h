// Comparing the 0-terminated words and paths the commands read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "termio/format.h"

namespace kesto {

// Byte for byte, letter case counting.
inline bool SameText(const uint8_t* a, const uint8_t* b) {
    size_t i = 0;
    while (a[i] != 0 && a[i] == b[i]) ++i;
    return a[i] == b[i];
}

// The word in either case against an upper-case keyword.
inline bool SameWordIgnoringCase(const uint8_t* word, const char* upper) {
    size_t i = 0;
    for (; word[i] != 0 && upper[i] != 0; ++i)
        if (AsciiUpper(word[i]) != static_cast<uint8_t>(upper[i])) return false;
    return word[i] == 0 && upper[i] == 0;
}

}  // namespace kesto
