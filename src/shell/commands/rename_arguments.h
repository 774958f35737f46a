// REN's and MOVE's command line as text: the two names. The text alone
// refuses only what is wrong with the words' count and delimiters; the names
// themselves are checked when the paths are built.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/loop/arguments.h"

namespace kesto {

enum class RenameSyntax : uint8_t {
    Ok,
    ParameterCount,    // fewer than two names
    InvalidParameter,  // a name not set off by a space
    TooManyWords,      // more than two words; refused once the source path is built
};

struct RenameArguments {
    RenameSyntax syntax = RenameSyntax::Ok;
    std::string_view source;
    std::string_view target;
};

// Splits what follows the command name into the source and the target.
RenameArguments ParseRenameArguments(ArgumentCursor cursor);

}  // namespace kesto
