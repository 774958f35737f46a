// IF [NOT] condition command: string comparison, EXIST and ERRORLEVEL; a
// true condition runs the rest of the line as a command line of its own.
#include "shell/batch/batch_commands.h"
#include "shell/batch/if_condition.h"
#include "shell/loop/arguments.h"
#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

Next Syntax(ShellSession& s) {
    PrintConst(s, msg::kSyntaxError);
    return Next::Continue;
}

// A file (files only, read-only ones included) matches the pattern. What a
// caller may not reach counts as not there, so confinement holds for IF too.
bool AnyFileMatches(ShellSession& s, const uint8_t* name) {
    PathBuffer path;
    if (!BuildFullPath(s, name, path).Ok()) return false;
    if (!CheckConfinement(s, path)) return false;
    return FindFirst(s, path, 0) == DosError::None;
}

bool Holds(ShellSession& s, const IfCondition& condition) {
    switch (condition.test) {
        case IfTest::Strings: return condition.left == condition.right;
        case IfTest::Exist: return AnyFileMatches(s, ZeroTerminated(condition.left).text);
        // The shell keeps no exit codes: every level is reached.
        case IfTest::ErrorLevel: return true;
        case IfTest::SyntaxError: break;
    }
    return false;
}

}  // namespace

Next CmdIf(ShellSession& s) {
    IfCondition condition = ParseIfCondition(ArgumentsOf(s));
    if (condition.test == IfTest::SyntaxError) return Syntax(s);
    if (Holds(s, condition) == condition.negate) return Next::Continue;
    if (condition.command.delimiter == 0) return Syntax(s);

    // The rest of the line, as typed, is a command line of its own.
    std::string_view rest = RestOf(condition.command);
    uint8_t* line = s.input.lineBuffer;
    size_t n = rest.size();
    if (n > kMaxCommandLine) n = kMaxCommandLine;
    for (size_t i = 0; i < n; ++i) line[i] = static_cast<uint8_t>(rest[i]);
    return ExecuteLine(s, static_cast<uint8_t>(n));
}

}  // namespace kesto
