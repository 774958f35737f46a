#include "termio/output.h"

#include <cstring>

namespace kesto {

namespace {

constexpr uint8_t kCr = '\r';
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kPromptEnd = 0x80;
constexpr uint8_t kMessageEnd = 0x00;

void SetCallback(Session& s) {
    uint16_t entry = s.state.output.outputHook != nullptr ? header::kOutputCallbackEntry : 0;
    s.memory.SetWord(s.Header(header::kOutputCallback), entry);
}

// Moves a line break or end back over the blanks standing directly before it.
size_t TrimBlanks(const uint8_t* piece, size_t length) {
    while (length > 0 && piece[length - 1] == ' ') --length;
    return length;
}

void PrintText(Session& s, const uint8_t* text) {
    SetCallback(s);
    uint8_t* staging = s.state.output.stagingBuffer;
    // Room for the piece, a line break and the terminator after it.
    constexpr size_t kRoom = kStagingBufferSize - 2;
    size_t used = 0;
    for (const uint8_t* p = text;; ++p) {
        uint8_t c = *p;
        if (c == kCr || c == kFormFeed) {
            used = TrimBlanks(staging, used);
            staging[used++] = c;
            staging[used] = kPromptEnd;
            s.host.PrintText(staging);
            used = 0;
            continue;
        }
        if (c == kPromptEnd) {
            staging[used] = kPromptEnd;
            s.host.PrintText(staging);
            return;
        }
        if (c == kMessageEnd) {
            used = TrimBlanks(staging, used);
            staging[used] = kMessageEnd;
            s.host.PrintText(staging);
            return;
        }
        if (used == kRoom) {
            // A line longer than the staging buffer goes out in parts that
            // keep the cursor on the line.
            staging[used] = kPromptEnd;
            s.host.PrintText(staging);
            used = 0;
        }
        staging[used++] = c;
    }
}

}  // namespace

void PrintConst(Session& s, const char* text) { PrintText(s, reinterpret_cast<const uint8_t*>(text)); }
void PrintConst(Session& s, const uint8_t* text) { PrintText(s, text); }
void PrintData(Session& s, const uint8_t* text) { PrintText(s, text); }

void PrintChar(Session& s, uint8_t c) {
    s.state.output.charBuffer[0] = c;
    s.state.output.charBuffer[1] = kPromptEnd;
    PrintData(s, s.state.output.charBuffer);
}

void PrintNewLine(Session& s) { PrintChar(s, kCr); }
void PrintBackspace(Session& s) { PrintChar(s, 0x08); }

void ClearScreen(Session& s) {
    const HostLayout& layout = s.shared.layout;
    bool ansi = (s.CallerByte(caller::kTerminalFlags) & caller::kAnsiBit) != 0;
    if (ansi && layout.clearTextOffset != 0) {
        uint8_t text[128];
        size_t n = s.memory.ReadText(FarPtr{layout.clearTextOffset, layout.clearTextSegment},
                                     {text, sizeof text - 1});
        text[n] = kMessageEnd;  // bounds an unterminated host text
        s.host.PrintHostText(text);
        return;
    }
    PrintChar(s, kFormFeed);
}

void EndHookedOutput(Session& s) {
    if (s.state.output.outputHook == nullptr) return;
    s.host.EndOutputHook();
    s.state.output.outputHook = nullptr;
    s.memory.SetWord(s.Header(header::kOutputCallback), 0);
    static const uint8_t kEmptyPrompt[] = {kPromptEnd};
    s.host.PrintHostText(kEmptyPrompt);
}

void InstallOutputHook(Session& s, OutputHook hook) {
    s.state.output.outputHook = hook;
    s.state.output.resumePoint = 0;
}

bool CtrlCHook(Session& s, uint16_t key) {
    if ((key & 0xFF) != 0x03) return false;
    s.state.output.interruptKey = 0x03;
    s.state.output.resumePoint = 1;
    return true;
}

}  // namespace kesto
