// The shell's loop: the prompt, one command line (typed or from a batch
// file), its execution, and back.
#include "shell/batch/batch.h"
#include "shell/commands/prompt.h"
#include "shell/loop/messages.h"
#include "shell/loop/shell.h"
#include "termio/line_input.h"
#include "termio/output.h"

namespace kesto {

namespace {

// Outside a batch file a ^C needs no more attention; inside one the batch
// processor asks whether to end it.
void BreakCheck(ShellSession& s) {
    ShellState& sh = s.state.shell;
    if (sh.batchActive) {
        BatchBreakCheck(s);
    } else {
        sh.breakSeen = false;
    }
}

// One round of the loop from one of its two entries.
Next NextRound(ShellSession& s, Next entry) {
    ShellState& sh = s.state.shell;
    if (entry == Next::Continue) {
        BreakCheck(s);
        if (!sh.echoOff) PrintNewLine(s);
    }
    BreakCheck(s);
    if (!sh.echoOff) ShowPrompt(s);
    if (sh.batchActive) {
        bool echoWasOff = sh.echoOff;
        BatchLine line = ReadBatchLine(s);
        if (line.length) return ExecuteLine(s, *line.length);
        // No prompt was shown under ECHO OFF: show one now, unless the
        // batch file's end at ^C and Y has.
        if (echoWasOff && !line.promptShown) return Next::Continue;
    }
    if (sh.oneShot) return Next::Exit;
    std::optional<uint8_t> length = InputCommandLine(s, sh.echoOff ? Echo::Off : Echo::On);
    if (!length) {
        PrintConst(s, msg::kBreak);
        sh.breakSeen = true;
        return Next::ContinueQuietly;
    }
    return ExecuteLine(s, *length);
}

}  // namespace

void ShowBanner(ShellSession& s) {
    ClearScreen(s);
    PrintConst(s, msg::kBanner);
}

void RunShell(ShellSession& s) {
    Next next;
    if (s.state.shell.oneShot) {
        next = ExecuteLine(s, s.input.lineLength);
    } else {
        ShowBanner(s);
        next = Next::ContinueQuietly;
    }
    while (next != Next::Exit) next = NextRound(s, next);
}

void AbortShell(ShellSession& s) {
    ShellState& sh = s.state.shell;
    ShellAbortHook hook = sh.abortHook;
    sh.abortHook = nullptr;
    if (hook != nullptr) hook(s);
    ShellAbortHook closer = sh.batchCloser;
    sh.batchCloser = nullptr;
    if (closer != nullptr) closer(s);
}

}  // namespace kesto
