/*
 * Takes the two names in turn, checking before each that a space introduces it; a delimiter left
 * after the second means more text follows.
 */
#include "shell/commands/rename_arguments.h"

namespace kesto {

RenameArguments ParseRenameArguments(ArgumentCursor cursor) {
    RenameArguments args;
    for (std::string_view* word : {&args.source, &args.target}) {
        if (cursor.delimiter == 0) return RenameArguments{RenameSyntax::ParameterCount, {}, {}};
        if (cursor.delimiter != ' ') return RenameArguments{RenameSyntax::InvalidParameter, {}, {}};
        *word = NextWord(cursor).value_or(std::string_view{});
    }
    // Unlike the refusals above, this one keeps both names.
    if (cursor.delimiter != 0) args.syntax = RenameSyntax::TooManyWords;
    return args;
}

}  // namespace kesto
