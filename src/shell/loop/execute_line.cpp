// One command line: the command name, a drive change, or a row of the
// command table with its access check, or else a batch file.
#include "shell/batch/batch.h"
#include "shell/loop/arguments.h"
#include "shell/loop/command_table.h"
#include "shell/loop/messages.h"
#include "shell/loop/shell.h"
#include "shell/loop/show_and_continue.h"
#include "shell/paths/paths.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

bool IsDriveName(const uint8_t* name) {
    if (name[0] < 'A' || name[0] > 'Z' || name[1] != ':') return false;
    for (int i = 2; i < kCommandNameLength; ++i)
        if (name[i] != ' ') return false;
    return true;
}

Next ChangeDrive(ShellSession& s, uint8_t letter) {
    if (s.state.paths.accessLevel < kLevelUnconfined) return ShowAndContinue(s, msg::kAccessDenied);
    if (!CheckDrive(s, letter)) return Next::ContinueQuietly;
    SelectDrive(s, letter);
    return Next::Continue;
}

}  // namespace

Next ExecuteLine(ShellSession& s, uint8_t length) {
    ShellState& sh = s.state.shell;
    if (length == 0) return Next::ContinueQuietly;
    if (length > kMaxCommandLine) length = kMaxCommandLine;

    // The parser walks a copy; the line itself may be overwritten by a
    // command that reads an answer.
    const uint8_t* line = s.input.lineBuffer;
    size_t n = 0;
    for (; n < length && line[n] != 0; ++n) sh.parseCopy[n] = line[n];
    sh.parseCopy[n] = 0;
    s.state.paths.listingMode = false;
    sh.argDelimiter = 0;
    sh.argPos = 0;

    const uint8_t* text = sh.parseCopy;
    size_t p = 0;
    while (text[p] == ' ') ++p;
    if (text[p] == 0) return Next::ContinueQuietly;

    // A backslash or a period ends the name and starts the arguments, so
    // CD.. and CD\ work as in DOS.
    size_t collected = 0;
    for (;; ++p) {
        uint8_t c = text[p];
        if (c == '\\' || c == '.') break;
        if (IsDelimiter(c, Delimiters::Standard)) {
            if (collected == 0) return Next::ContinueQuietly;
            break;
        }
        if (collected == kCommandNameLength) return ShowAndContinue(s, msg::kInvalidCommand);
        sh.commandName[collected++] = AsciiUpper(c);
    }
    for (size_t i = collected; i < kCommandNameLength; ++i) sh.commandName[i] = ' ';

    if (text[p] == '\\' || text[p] == '.') {
        sh.argDelimiter = ' ';
        sh.argPos = static_cast<uint16_t>(p);
    } else {
        PositionAfterWord(s, p);
    }

    if (sh.argDelimiter == 0 && IsDriveName(sh.commandName)) return ChangeDrive(s, sh.commandName[0]);

    if (const CommandEntry* row = FindCommand(sh.commandName)) {
        if (!CommandPermitted(s, *row) || row->handler == nullptr) return ShowAndContinue(s, msg::kInvalidCommand);
        return row->handler(s);
    }
    if (!StartBatchFile(s)) PrintConst(s, msg::kInvalidCommand);
    return Next::ContinueQuietly;
}

}  // namespace kesto
