/*
 * Splits a command line into words without copying them: NextWord cuts a view out of the line and
 * lets CursorAfterWord step over what ended the word, so position and delimiter carry the walk
 * from call to call. The session keeps its starting point in argPos and argDelimiter;
 * PositionAfterWord writes it and ArgumentsOf turns it into a cursor, leaving the session as it
 * was. Words from that cursor point into parseCopy and hold only until its text is overwritten.
 */
#include "shell/loop/arguments.h"

#include <algorithm>

namespace kesto {

namespace {

// The byte at p, 0 past the end of the line.
uint8_t At(std::string_view line, size_t p) { return p < line.size() ? static_cast<uint8_t>(line[p]) : 0; }

std::string_view ParseCopyText(const ShellState& sh) {
    size_t n = 0;
    while (n < kParseCopySize && sh.parseCopy[n] != 0) ++n;
    return {reinterpret_cast<const char*>(sh.parseCopy), n};
}

void Store(ShellState& sh, const ArgumentCursor& cursor) {
    sh.argPos = static_cast<uint16_t>(cursor.pos);
    sh.argDelimiter = cursor.delimiter;
}

}  // namespace

bool IsDelimiter(uint8_t c, Delimiters set) {
    // These two belong to every set, which is what stops NextWord's scan at the end of the line.
    if (c == 0 || c == ' ') return true;
    if (set == Delimiters::Words) return false;
    if (c == '+' || c == '/' || c == ',' || c == ';') return true;
    if (set == Delimiters::Standard) return false;
    if (c == '.' || c == ':' || c == '-') return true;
    return set == Delimiters::Compare && c == '=';
}

ArgumentCursor CursorAfterWord(std::string_view line, size_t stop, Delimiters set) {
    ArgumentCursor cursor{line, stop, 0};
    size_t& p = cursor.pos;
    uint8_t c = At(line, p);
    // With "A  /P" and stop 1 the delimiter becomes '/' and pos 4; with "A  B" it is ' ' and pos
    // 3, on the B.
    if (c == ' ') {
        while (At(line, p) == ' ') ++p;
        c = At(line, p);
        if (c == 0) {
            cursor.delimiter = 0;
        } else if (IsDelimiter(c, set)) {
            cursor.delimiter = c;
            ++p;
        } else {
            cursor.delimiter = ' ';
        }
    } else if (c != 0) {
        cursor.delimiter = c;
        ++p;
    }
    return cursor;
}

std::optional<std::string_view> NextWord(ArgumentCursor& cursor, Delimiters set) {
    if (cursor.delimiter == 0) return std::nullopt;
    size_t start = cursor.pos;
    size_t p = start;
    while (!IsDelimiter(At(cursor.line, p), set)) ++p;
    // Only the view is cut: p has run to the word's real end, so surplus characters are dropped
    // and don't come back as the next word.
    std::string_view word = cursor.line.substr(start, std::min(p - start, kMaxArgumentLength));
    cursor = CursorAfterWord(cursor.line, p, set);
    return word;
}

ArgumentCursor CursorAtStart(std::string_view text) {
    size_t p = 0;
    while (At(text, p) == ' ') ++p;
    return ArgumentCursor{text, p, static_cast<uint8_t>(At(text, p) == 0 ? 0 : ' ')};
}

std::string_view RestOf(const ArgumentCursor& cursor) {
    if (cursor.delimiter == 0 || cursor.pos >= cursor.line.size()) return {};
    return cursor.line.substr(cursor.pos);
}

ArgumentCursor ArgumentsOf(const ShellSession& s) {
    const ShellState& sh = s.state.shell;
    return ArgumentCursor{ParseCopyText(sh), sh.argPos, sh.argDelimiter};
}

WordText ZeroTerminated(std::string_view word) {
    WordText out{};
    size_t n = std::min(word.size(), kMaxArgumentLength);
    for (size_t i = 0; i < n; ++i) out.text[i] = static_cast<uint8_t>(word[i]);
    out.text[n] = 0;
    return out;
}

void PositionAfterWord(ShellSession& s, size_t stop, Delimiters set) {
    ShellState& sh = s.state.shell;
    Store(sh, CursorAfterWord(ParseCopyText(sh), stop, set));
}

}  // namespace kesto
