#include "shell/loop/arguments.h"

namespace kesto {

namespace {

const uint8_t kEmpty[] = {0};

}  // namespace

bool IsDelimiter(uint8_t c, Delimiters set) {
    if (c == 0 || c == ' ') return true;
    if (set == Delimiters::Words) return false;
    if (c == '+' || c == '/' || c == ',' || c == ';') return true;
    if (set == Delimiters::Standard) return false;
    if (c == '.' || c == ':' || c == '-') return true;
    return set == Delimiters::Compare && c == '=';
}

void PositionAfterWord(ShellSession& s, size_t stop, Delimiters set) {
    ShellState& sh = s.state.shell;
    const uint8_t* line = sh.parseCopy;
    size_t p = stop;
    uint8_t c = line[p];
    if (c == ' ') {
        while (line[p] == ' ') ++p;
        c = line[p];
        if (c == 0) {
            sh.argDelimiter = 0;
        } else if (IsDelimiter(c, set)) {
            sh.argDelimiter = c;
            ++p;
        } else {
            sh.argDelimiter = ' ';
        }
    } else if (c == 0) {
        sh.argDelimiter = 0;
    } else {
        sh.argDelimiter = c;
        ++p;
    }
    sh.argPos = static_cast<uint16_t>(p);
}

Argument NextArgument(ShellSession& s, Delimiters set) {
    ShellState& sh = s.state.shell;
    if (sh.argDelimiter == 0) return Argument{};
    const uint8_t* line = sh.parseCopy;
    size_t p = sh.argPos;
    size_t n = 0;
    while (!IsDelimiter(line[p], set)) {
        if (n < kArgTextSize - 1) sh.argText[n++] = line[p];
        ++p;
    }
    sh.argText[n] = 0;
    PositionAfterWord(s, p, set);
    return Argument{true, n == 0};
}

void SetArgumentText(ShellSession& s, const uint8_t* text, size_t length) {
    ShellState& sh = s.state.shell;
    if (length > kParseCopySize - 1) length = kParseCopySize - 1;
    size_t n = 0;
    for (; n < length && text[n] != 0; ++n) sh.parseCopy[n] = text[n];
    sh.parseCopy[n] = 0;
    size_t p = 0;
    while (sh.parseCopy[p] == ' ') ++p;
    sh.argPos = static_cast<uint16_t>(p);
    sh.argDelimiter = sh.parseCopy[p] == 0 ? 0 : ' ';
}

const uint8_t* RestOfLine(const ShellSession& s) {
    const ShellState& sh = s.state.shell;
    return sh.argDelimiter == 0 ? kEmpty : sh.parseCopy + sh.argPos;
}

}  // namespace kesto
