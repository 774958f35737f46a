// GOTO, ECHO, REM and PAUSE.
#include "shell/loop/arguments.h"
#include "shell/batch/batch.h"
#include "shell/batch/batch_commands.h"
#include "shell/batch/batch_lines.h"
#include "shell/loop/messages.h"
#include "shell/loop/word_compare.h"
#include "termio/format.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

// Labels are told apart by their first 8 characters.
constexpr size_t kLabelLength = 8;

// A label line ":NAME..." matches when all of the word's characters (or its
// first 8) match the start of its name, letter case aside.
bool LabelMatches(const uint8_t* line, size_t length, const uint8_t* word) {
    if (length == 0 || line[0] != ':') return false;
    for (size_t i = 0; word[i] != 0 && i < kLabelLength; ++i) {
        if (i + 1 >= length || AsciiUpper(line[i + 1]) != AsciiUpper(word[i])) return false;
    }
    return true;
}

Next LabelNotFound(ShellSession& s) {
    PrintConst(s, msg::kLabelNotFound);
    EndBatchFile(s);
    return Next::Continue;
}

}  // namespace

Next CmdGoto(ShellSession& s) {
    ShellState& sh = s.state.shell;
    BatchState& b = s.state.batch;
    if (!sh.batchActive) return Next::Continue;
    if (sh.argDelimiter == 0) return LabelNotFound(s);
    NextArgument(s);
    const uint8_t* word = sh.argText[0] == ':' ? sh.argText + 1 : sh.argText;

    // The first label from the top of the file that begins with the word.
    b.batchBlock = 0;
    b.batchOffset = 0;
    ForgetBatchBlock(s);
    uint8_t* line = s.input.lineBuffer;
    for (;;) {
        BuiltLine built = BuildBatchLine(s, line, Parameters::Keep);
        if (built.end != LineEnd::Line) return LabelNotFound(s);
        if (LabelMatches(line, built.length, word)) return Next::Continue;
    }
}

Next CmdEcho(ShellSession& s) {
    ShellState& sh = s.state.shell;
    if (sh.argDelimiter == 0) return Next::Continue;
    // The text as typed: after a delimiter other than a space, from that
    // delimiter on.
    bool spaced = sh.argDelimiter == ' ';
    const uint8_t* text = sh.parseCopy + (spaced ? sh.argPos : sh.argPos - 1);
    NextArgument(s);
    if (spaced && sh.argDelimiter == 0) {
        if (SameWordIgnoringCase(sh.argText, "OFF")) {
            if (sh.batchActive) sh.echoOff = true;
            return Next::Continue;
        }
        if (SameWordIgnoringCase(sh.argText, "ON")) {
            sh.echoOff = false;
            return Next::Continue;
        }
    }
    PrintData(s, text);
    return Next::Continue;
}

Next CmdRem(ShellSession&) { return Next::Continue; }

Next CmdPause(ShellSession& s) {
    PrintConst(s, msg::kStrikeAKey);
    if (GetKey(s) == keys::kCtrlC) {
        PrintConst(s, msg::kCtrlCShown);
        s.state.shell.breakSeen = true;
    }
    PrintNewLine(s);
    return Next::Continue;
}

}  // namespace kesto
