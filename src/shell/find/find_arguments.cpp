/*
 * Parses into a local result that is handed out only once the whole line has been accepted; each
 * failure returns the untouched default, so switches read before an error are not passed on.
 */
#include "shell/find/find_arguments.h"

#include "platform/memory/ascii.h"

namespace kesto {

FindArguments ParseFindArguments(ArgumentCursor cursor) {
    const FindArguments syntax;
    // A switch right after the command name leaves no name to find.
    if (cursor.delimiter != ' ') return syntax;
    FindArguments args;
    args.name = NextWord(cursor).value_or(std::string_view{});
    if (args.name.empty() || args.name.size() > kMaxFindName) return syntax;
    if (args.name.find('\\') != std::string_view::npos) return syntax;
    if (cursor.delimiter != 0 && cursor.delimiter != '/') return syntax;
    while (cursor.delimiter == '/') {
        std::string_view word = NextWord(cursor).value_or(std::string_view{});
        char letter = word.size() == 1 ? AsciiUpper(word[0]) : 0;
        if (letter == 'P') {
            args.pause = true;
        } else if (letter == 'W') {
            args.wide = true;
        } else {
            return syntax;
        }
    }
    // A switch followed by a space also ends the loop: "X /P Y" arrives here with ' ' and fails.
    if (cursor.delimiter != 0) return syntax;
    args.ok = true;
    return args;
}

}  // namespace kesto
