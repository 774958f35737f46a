// Numeric entry for the userlog editor: digits are echoed and taken, any
// other key erases what was typed, CR ends the entry.
#pragma once

#include <cstdint>

#include "termio/keys.h"

namespace kesto {

struct Session;
struct IoSession;

using KeyReader = KeyCode (*)(Session&);

struct NumberEntry {
    uint32_t value = 0;  // modulo 2^32
    bool typed = false;  // at least one digit stands in the entry
};

// Reads keys with readKey until CR; prints a line break at the end.
NumberEntry ReadNumber(IoSession& s, KeyReader readKey = &GetKey);

}  // namespace kesto
