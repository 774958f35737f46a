// The shell's loop: the prompt, one command line (typed or from a batch
// file), its execution, and back.
#include "shell/batch/batch.h"
#include "shell/loop/messages.h"
#include "shell/commands/prompt.h"
#include "shell/loop/shell.h"
#include "shell/loop/shell_texts.h"
#include "termio/line_input.h"
#include "termio/output.h"

namespace kesto {

namespace {

// Outside a batch file a ^C needs no more attention; inside one the batch
// processor asks whether to end it.
void BreakCheck(Session& s) {
    ShellState& sh = s.state.shell;
    if (sh.batchActive != 0) {
        BatchBreakCheck(s);
    } else {
        sh.breakSeen = 0;
    }
}

// One round of the loop from one of its two entries.
Next NextRound(Session& s, Next entry) {
    ShellState& sh = s.state.shell;
    if (entry == Next::Continue) {
        BreakCheck(s);
        if (sh.echoOff == 0) PrintNewLine(s);
    }
    BreakCheck(s);
    if (sh.echoOff == 0) ShowPrompt(s);
    if (sh.batchActive != 0) {
        bool echoWasOff = sh.echoOff != 0;
        if (std::optional<uint8_t> length = ReadBatchLine(s)) return ExecuteLine(s, *length);
        // No prompt was shown under ECHO OFF: show one now.
        if (echoWasOff) return Next::Continue;
    }
    if (sh.oneShot != 0) return Next::Exit;
    std::optional<uint8_t> length = InputCommandLine(s, sh.echoOff != 0 ? Echo::Off : Echo::On);
    if (!length) {
        PrintConst(s, msg::kBreak);
        sh.breakSeen = 1;
        return Next::ContinueQuietly;
    }
    return ExecuteLine(s, *length);
}

}  // namespace

void ShowBanner(Session& s) {
    ClearScreen(s);
    PrintConst(s, text::kBanner);
}

void RunShell(Session& s) {
    Next next;
    if (s.state.shell.oneShot != 0) {
        next = ExecuteLine(s, s.state.input.lineLength);
    } else {
        ShowBanner(s);
        next = Next::ContinueQuietly;
    }
    while (next != Next::Exit) next = NextRound(s, next);
}

}  // namespace kesto
