/*
 * Splits DIR's argument text in one pass over the cursor: an optional path, then switches for as
 * long as a slash follows.
 */
#include "shell/commands/dir_arguments.h"

#include "termio/format.h"

namespace kesto {

DirArguments ParseDirArguments(ArgumentCursor cursor) {
    DirArguments args;
    if (cursor.delimiter == ' ') args.path = NextWord(cursor).value_or(args.path);
    while (cursor.delimiter == '/') {
        std::string_view word = NextWord(cursor).value_or(std::string_view{});
        // Only the first letter counts: "/wide" acts as /W.
        uint8_t first = word.empty() ? 0 : AsciiUpper(static_cast<uint8_t>(word[0]));
        if (first == 'W') args.wide = true;
        if (first == 'P') args.pause = true;
    }
    return args;
}

}  // namespace kesto
