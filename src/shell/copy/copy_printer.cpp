// COPY to a printer: the bytes go out line by line, unchanged, and a
// printer fault asks the caller what to do.
#include "shell/copy/copy_steps.h"
#include "shell/loop/messages.h"
#include "termio/format.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kCtrlZ = 0x1A;

enum class Answer : uint8_t { Retry, Abort };

// "Abort, Retry, or Fail?": R sends the line again, A or F (or ^C) gives up;
// other keys are ignored.
Answer AskAfterFault(ShellSession& s) {
    PrintConst(s, msg::kPrinterWriteError);
    for (;;) {
        KeyCode key = GetKey(s);
        if (key == keys::kCtrlC) return Answer::Abort;
        if (IsExtended(key)) continue;
        uint8_t letter = AsciiUpper(CharacterOf(key));
        if (letter != 'R' && letter != 'A' && letter != 'F') continue;
        PrintChar(s, letter);
        PrintNewLine(s);
        return letter == 'R' ? Answer::Retry : Answer::Abort;
    }
}

// Sends the collected line; false when the caller gave up after a fault.
bool SendLine(ShellSession& s) {
    CopyState& c = s.state.copy;
    if (c.printLength == 0) return true;
    // The printer takes a text up to its 0 byte.
    c.printLine[c.printLength] = 0;
    c.printLength = 0;
    while (!s.host.Printer(PrinterOp::Print, c.destDeviceCode, c.printLine)) {
        if (AskAfterFault(s) == Answer::Abort) return false;
    }
    return true;
}

}  // namespace

TextResult PrintToPrinter(ShellSession& s, const uint8_t* chunk, size_t length, TextMode mode) {
    CopyState& c = s.state.copy;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = chunk[i];
        if (byte == kCtrlZ && mode == TextMode::Ascii) {
            return SendLine(s) ? TextResult::EndOfText : TextResult::Aborted;
        }
        // A 0 byte would end the printer's text; printers ignore it anyway.
        if (byte == 0) continue;
        c.printLine[c.printLength++] = byte;
        if ((byte == kCr || c.printLength >= kTextLineSize) && !SendLine(s)) return TextResult::Aborted;
    }
    return SendLine(s) ? TextResult::GoOn : TextResult::Aborted;
}

}  // namespace kesto
