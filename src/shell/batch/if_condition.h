// IF's condition as text: NOT, then a string comparison, EXIST name or
// ERRORLEVEL n. What the condition comes to is worked out by IF itself
// (EXIST asks DOS).
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/loop/arguments.h"

namespace kesto {

enum class IfTest : uint8_t {
    SyntaxError,
    Strings,     // left == right, letter case counting
    Exist,       // a file matches name
    ErrorLevel,  // ERRORLEVEL with a number
};

struct IfCondition {
    IfTest test = IfTest::SyntaxError;
    bool negate = false;
    std::string_view left;   // Strings: the left word; Exist: the name
    std::string_view right;  // Strings: the right word
    ArgumentCursor command;  // after the condition: what IF runs
};

// Splits what follows IF. The first word (and the one after NOT) also ends
// at "=", ".", ":" and "-", so "a==b" compares; further words end at the
// standard delimiters.
IfCondition ParseIfCondition(ArgumentCursor cursor);

}  // namespace kesto
