// The shell's argument parser: walks the line in parseCopy word by word,
// each word ending at a delimiter of the set the command asks for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/loop/shell_session.h"

namespace kesto {

enum class Delimiters : uint8_t {
    Standard,  // space, end of line, "+", "/", ",", ";"
    Numeric,   // the standard set and ".", ":", "-" (TIME and DATE fields)
    Compare,   // the numeric set and "=" (the first word after IF)
    Words,     // space and end of line only (DOVORN)
};

bool IsDelimiter(uint8_t c, Delimiters set);

struct Argument {
    bool present = false;  // false: nothing followed (argDelimiter was 0), nothing changed
    bool empty = true;     // argText is empty (as between two commas)
};

// Reads the next word into argText and moves argPos and argDelimiter past
// the delimiter that ended it. After a space further spaces are skipped, and
// a delimiter right after them becomes argDelimiter.
Argument NextArgument(ShellSession& s, Delimiters set = Delimiters::Standard);

// Sets argPos and argDelimiter for what follows a word that stopped at
// parseCopy[stop], exactly as NextArgument does.
void PositionAfterWord(ShellSession& s, size_t stop, Delimiters set = Delimiters::Standard);

// Makes a text (not 0-terminated, at most kParseCopySize - 1 bytes used) the
// argument list: leading spaces skipped, argDelimiter a space when anything
// follows, else 0.
void SetArgumentText(ShellSession& s, const uint8_t* text, size_t length);

// The rest of the line from argPos, or an empty text when nothing follows.
const uint8_t* RestOfLine(const ShellSession& s);

}  // namespace kesto
