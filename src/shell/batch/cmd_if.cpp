// IF [NOT] condition command: string comparison, EXIST and ERRORLEVEL; a
// true condition runs the rest of the line as a command line of its own.
#include "shell/loop/arguments.h"
#include "shell/batch/batch_commands.h"
#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "shell/paths/paths_text.h"
#include "shell/loop/word_compare.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

Next Syntax(ShellSession& s) {
    PrintConst(s, msg::kSyntaxError);
    return Next::Continue;
}

// What a condition came to; a syntax error is neither true nor false.
enum class Condition : uint8_t { False, True, SyntaxError };

Condition Holds(bool value) { return value ? Condition::True : Condition::False; }

struct Word {
    uint8_t text[kArgTextSize];
};

Word Keep(const uint8_t* text) {
    Word word{};
    path_text::Copy(word.text, text, TextLength(text));
    return word;
}

// left=right or left==right, read after the "=" that ended the left word.
Condition StringAfterEquals(ShellSession& s, const Word& left) {
    ShellState& sh = s.state.shell;
    if (!NextArgument(s).present || sh.argText[0] != '=') return Condition::SyntaxError;
    if (sh.argText[1] != 0) return Holds(SameText(left.text, sh.argText + 1));
    if (!NextArgument(s).present) return Condition::SyntaxError;
    return Holds(SameText(left.text, sh.argText));
}

// A file (files only, read-only ones included) matches the pattern. What a
// caller may not reach counts as not there, so confinement holds for IF too.
bool AnyFileMatches(ShellSession& s, const uint8_t* name) {
    PathBuffer path;
    if (!BuildFullPath(s, name, path).Ok()) return false;
    if (!CheckConfinement(s, path)) return false;
    return FindFirst(s, path, 0) == DosError::None;
}

bool AllDigits(const uint8_t* text) {
    if (text[0] == 0) return false;
    for (size_t i = 0; text[i] != 0; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// The condition whose first word is in argText.
Condition ReadCondition(ShellSession& s) {
    ShellState& sh = s.state.shell;
    if (sh.argDelimiter == '=') return StringAfterEquals(s, Keep(sh.argText));
    if (SameWordIgnoringCase(sh.argText, "EXIST")) {
        Argument name = NextArgument(s);
        if (!name.present || name.empty) return Condition::SyntaxError;
        return Holds(AnyFileMatches(s, sh.argText));
    }
    if (SameWordIgnoringCase(sh.argText, "ERRORLEVEL")) {
        // The shell keeps no exit codes: every level is reached.
        if (!NextArgument(s).present || !AllDigits(sh.argText)) return Condition::SyntaxError;
        return Condition::True;
    }
    if (sh.argDelimiter != ' ') return Condition::SyntaxError;
    Word left = Keep(sh.argText);
    if (!NextArgument(s).present || !SameText(sh.argText, reinterpret_cast<const uint8_t*>("=="))) {
        return Condition::SyntaxError;
    }
    if (!NextArgument(s).present) return Condition::SyntaxError;
    return Holds(SameText(left.text, sh.argText));
}

}  // namespace

Next CmdIf(ShellSession& s) {
    ShellState& sh = s.state.shell;
    if (sh.argDelimiter != ' ') return Syntax(s);
    NextArgument(s, Delimiters::Compare);
    bool negate = false;
    if (SameWordIgnoringCase(sh.argText, "NOT") && sh.argDelimiter == ' ') {
        negate = true;
        NextArgument(s, Delimiters::Compare);
    }
    Condition condition = ReadCondition(s);
    if (condition == Condition::SyntaxError) return Syntax(s);
    if ((condition == Condition::True) == negate) return Next::Continue;
    if (sh.argDelimiter == 0) return Syntax(s);

    // The rest of the line, as typed, is a command line of its own.
    const uint8_t* rest = RestOfLine(s);
    uint8_t* line = s.input.lineBuffer;
    size_t n = TextLength(rest);
    if (n > kMaxCommandLine) n = kMaxCommandLine;
    for (size_t i = 0; i < n; ++i) line[i] = rest[i];
    return ExecuteLine(s, static_cast<uint8_t>(n));
}

}  // namespace kesto
