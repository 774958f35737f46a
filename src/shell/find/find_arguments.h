// FIND's command line as text: the name to find and the /P and /W switches.
#pragma once

#include <string_view>

#include "shell/find/find_state.h"
#include "shell/loop/arguments.h"

namespace kesto {

// The longest name FIND takes.
inline constexpr size_t kMaxFindName = kFindNameSize - 1;

struct FindArguments {
    bool ok = false;  // false: a syntax error
    std::string_view name;
    bool pause = false;  // /P
    bool wide = false;   // /W
};

// Splits what follows the command name: one name (no backslash, at most
// kMaxFindName characters) set off by a space, then only switches of one
// letter, P or W, either case.
FindArguments ParseFindArguments(ArgumentCursor cursor);

}  // namespace kesto
