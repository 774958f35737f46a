// DIR's command line as text: the path or pattern and the /W and /P
// switches. The text alone refuses nothing: what DIR refuses, it finds out
// when it builds and probes the path.
#pragma once

#include <string_view>

#include "shell/loop/arguments.h"

namespace kesto {

struct DirArguments {
    std::string_view path = "*";  // the first word, when a space sets it off; else all files
    bool wide = false;            // a switch starting with W
    bool pause = false;           // a switch starting with P
};

// Splits what follows the command name. Switches count where they follow the
// path (or the name) directly; other switch letters and further words are
// ignored.
DirArguments ParseDirArguments(ArgumentCursor cursor);

}  // namespace kesto
