// The shell's argument parser: walks a line word by word, each word ending
// at a delimiter of the set the command asks for. The walk itself is pure
// (ArgumentCursor, NextWord); a command starts it from ArgumentsOf, the
// cursor the command line left after the command name, and keeps its words
// in locals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "shell/loop/shell_session.h"

namespace kesto {

enum class Delimiters : uint8_t {
    Standard,  // space, end of line, "+", "/", ",", ";"
    Numeric,   // the standard set and ".", ":", "-" (TIME and DATE fields)
    Compare,   // the numeric set and "=" (the first word after IF)
    Words,     // space and end of line only (DOVORN)
};

bool IsDelimiter(uint8_t c, Delimiters set);

// The longest word an argument holds; longer words are cut to it.
inline constexpr size_t kMaxArgumentLength = kArgTextSize - 1;

// Where a walk over a line stands: the next word starts at pos, and the
// delimiter that ended the last word is 0 (end of line), ' ' (another
// argument follows) or that delimiter. The line ends at its end or at its
// first 0 byte.
struct ArgumentCursor {
    std::string_view line;
    size_t pos = 0;
    uint8_t delimiter = 0;
};

// The cursor after a word that stopped at line[stop]. After a space further
// spaces are skipped, and a delimiter right after them becomes the cursor's
// delimiter.
ArgumentCursor CursorAfterWord(std::string_view line, size_t stop, Delimiters set = Delimiters::Standard);

// The next word (a view into the line, cut to kMaxArgumentLength), the
// cursor moved past the delimiter that ended it; nothing when the cursor's
// delimiter is 0.
std::optional<std::string_view> NextWord(ArgumentCursor& cursor, Delimiters set = Delimiters::Standard);

// A walk over a text of arguments alone (no command name before them):
// leading spaces skipped, the delimiter a space when anything follows, else 0.
ArgumentCursor CursorAtStart(std::string_view text);

// What follows the cursor as typed: the rest of the line from pos, or
// nothing when the cursor's delimiter is 0.
std::string_view RestOf(const ArgumentCursor& cursor);

// The session's walk over parseCopy as it stands.
ArgumentCursor ArgumentsOf(const ShellSession& s);

// A word as a 0-terminated text, for the calls that take one.
struct WordText {
    uint8_t text[kArgTextSize];
};
WordText ZeroTerminated(std::string_view word);

// Sets argPos and argDelimiter for what follows a word that stopped at
// parseCopy[stop], as CursorAfterWord does.
void PositionAfterWord(ShellSession& s, size_t stop, Delimiters set = Delimiters::Standard);

}  // namespace kesto
