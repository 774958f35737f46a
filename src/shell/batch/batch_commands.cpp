// GOTO, ECHO, REM and PAUSE.
#include "shell/batch/batch_commands.h"
#include "shell/batch/batch.h"
#include "shell/batch/batch_lines.h"
#include "shell/loop/arguments.h"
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
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) return LabelNotFound(s);
    WordText label = ZeroTerminated(NextWord(cursor).value_or(std::string_view{}));
    const uint8_t* word = label.text[0] == ':' ? label.text + 1 : label.text;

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
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) return Next::Continue;
    // The text as typed: after a delimiter other than a space, from that
    // delimiter on.
    bool spaced = cursor.delimiter == ' ';
    const uint8_t* text = sh.parseCopy + (spaced ? cursor.pos : cursor.pos - 1);
    WordText word = ZeroTerminated(NextWord(cursor).value_or(std::string_view{}));
    if (spaced && cursor.delimiter == 0) {
        if (SameWordIgnoringCase(word.text, "OFF")) {
            if (sh.batchActive) sh.echoOff = true;
            return Next::Continue;
        }
        if (SameWordIgnoringCase(word.text, "ON")) {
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
