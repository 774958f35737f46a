// Shutting the system down from the console, gracefully (every other line
// goes down as its caller logs off) or at once (every other call is
// killed), and following the host when it goes down itself.
#include <cstring>

#include "console/console_parts.h"
#include "frame/line_record.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kRequestUp = 0;
constexpr uint8_t kRequestDown = 1;
constexpr uint8_t kGraceful = 1;
constexpr uint8_t kImmediate = 2;
constexpr uint16_t kHostConsoleFunction = 21;
constexpr uint16_t kHostLogoffFunction = 10;
constexpr uint8_t kAfterLogoffBit = 0x01;
constexpr uint8_t kExternalEventBit = 0x02;
constexpr uint16_t kHostShutdownTicks = 200;

FarPtr Field(FarPtr record, int offset) { return record + static_cast<uint16_t>(offset); }

uint8_t State(ConsoleSession& s, int line) {
    return s.memory.Byte(s.LineRecord(static_cast<uint8_t>(line)) + linerecord::kState);
}

}  // namespace

// The four PanelMode panels share the bottom rows; this one leaves column 56 of row 21 free, where
// ShutdownMenu reads the answer.
void ShutdownPanel(ScreenWriter& w) {
    Bar(w, 17, {});
    Label(w, 18, 31, "1. Graceful Shutdown");
    Label(w, 19, 31, "2. Immediate Shutdown");
    Label(w, 21, 28, "Which One (Enter for none)?");
    Bar(w, 23, {});
}

// Works as a toggle: while a shutdown is pending the same command cancels it and asks nothing,
// otherwise the menu is shown and one character is read.
void ShutdownMenu(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.shutdownPending != 0) {
        CancelShutdown(s);
        RestoreStatusLine(s);
        return;
    }
    // The menu only borrows the bottom panel. DrawBottomPanel goes by panelMode, so the old mode
    // is put back before the second call, which draws the earlier panel again.
    const uint8_t panel = st.panelMode;
    st.panelMode = static_cast<uint8_t>(PanelMode::ShutdownMenu);
    DrawBottomPanel(s);
    StartInput(s, 21, 56, 1);
    st.panelMode = panel;
    DrawBottomPanel(s);
    DrawOverviewFigures(s);
    // Enter alone leaves the length at 0 and changes nothing; a character other than 1 or 2 fails
    // both tests below with the same result.
    if (st.inputLength != 1) return;
    if (st.inputBuffer[0] == '1') GracefulShutdown(s);
    if (st.inputBuffer[0] == '2') ImmediateShutdown(s);
}

// Kills no line: it only leaves a down request in the line records, and CheckShutdownComplete
// later notices when the lines have gone.
void GracefulShutdown(ConsoleSession& s) {
    for (int line = 1; line <= s.HighestLine(); ++line) {
        if (line == s.OwnLine()) continue;
        FarPtr record = s.LineRecord(static_cast<uint8_t>(line));
        // A line whose state is 0 is already down, and one whose control byte holds something
        // other than kRequestUp keeps that value.
        if (s.memory.Byte(record + linerecord::kState) != 0 &&
            s.memory.Byte(record + linerecord::kLineControl) == kRequestUp)
            s.memory.SetByte(record + linerecord::kLineControl, kRequestDown);
    }
    s.state.shutdownPending = kGraceful;
    RestoreStatusLine(s);
}

void ImmediateShutdown(ConsoleSession& s) {
    s.memory.SetByte(s.LineRecord(0) + linerecord::kLineControl, kRequestDown);
    for (int line = 1; line <= s.HighestLine(); ++line)
        if (line != s.OwnLine()) KillLine(s, static_cast<uint8_t>(line), kRequestDown);
    // Makes this line's context the current one again after the kills, before anything is drawn.
    s.host.SwitchLineContext(s.OwnLine());
    s.state.shutdownPending = kImmediate;
    RestoreStatusLine(s);
}

// Serves both kinds of shutdown, and also clears up after HandOverShutdown returns. The control
// byte is set to kRequestUp whatever it held before.
void CancelShutdown(ConsoleSession& s) {
    for (int line = 1; line <= s.HighestLine(); ++line) {
        if (line == s.OwnLine()) continue;
        FarPtr record = s.LineRecord(static_cast<uint8_t>(line));
        s.memory.SetByte(record + linerecord::kLineControl, kRequestUp);
        FarPtr restart = Field(record, linerecord::kRestartRequest);
        if (s.memory.Byte(restart) == 0) {
            s.memory.SetByte(restart, 1);
            s.memory.SetWord(s.LineTable(static_cast<uint16_t>(s.Layout().restartWords + line * 2)), 0);
        }
    }
    s.state.shutdownPending = 0;
}

// Can be called again and again: it returns at the first other line whose state is not 0 and hands
// over only when none is left.
void CheckShutdownComplete(ConsoleSession& s) {
    if (s.state.shutdownPending == 0) return;
    for (int line = 1; line <= s.HighestLine(); ++line)
        if (line != s.OwnLine() && State(s, line) != 0) return;
    HandOverShutdown(s);
}

// Clears the screen, runs the host's own function for the shutdown, and treats a return from it as
// the end of the attempt: the requests are withdrawn and the console is painted again.
void HandOverShutdown(ConsoleSession& s) {
    PrintConst(s, "\x1b[0m\x80");
    PrintConst(s, "\x1b[H\x1b[J\x80");
    s.state.shutdownRunning = 1;
    if (s.OwnLine() != 0) {
        s.host.LineControl(LineControlOp::SendCharacter, s.OwnLine(), 'R');
        s.host.LineControl(LineControlOp::SendCharacter, s.OwnLine(), '2');
    }
    uint8_t parameter[3] = {};
    const HostLayout& L = s.Layout();
    if (L.layoutVariant == 2) {
        FarPtr clear{L.clearTextOffset, L.clearTextSegment};
        uint8_t text[81];
        size_t n = 0;
        // Copies at most 80 bytes, stopping at either end mark, 0 or 0x80. The last of the 81
        // places is kept for the 0x80 written after the loop, so a text without an end mark is cut
        // there.
        for (; n + 1 < sizeof text; ++n) {
            text[n] = s.memory.Byte(clear + static_cast<uint16_t>(n));
            if (text[n] == 0 || text[n] == 0x80) break;
        }
        text[n] = 0x80;
        s.host.PrintHostText(text);
        // Only two of the three zeroed bytes are filled, so the parameter still ends in 0.
        std::memcpy(parameter, "/Q", 2);
    }
    s.host.RunHostFunction(kHostConsoleFunction, parameter);
    s.state.shutdownRunning = 0;
    CancelShutdown(s);
    Repaint(s);
}

void CheckHostShutdown(ConsoleSession& s) {
    const HostLayout& L = s.Layout();
    const uint8_t flags = s.memory.Byte(FarPtr{L.shutdownFlagsOffset, L.hostDataSegment});
    if ((flags & (kAfterLogoffBit | kExternalEventBit)) == 0) return;
    PrintConst(s, "\x1b[24;21H\x1b[0;1;46;5m\x80");
    // With both bits set the logoff text is chosen, as that bit is tested first.
    PrintConst(s, (flags & kAfterLogoffBit) != 0 ? "   System Shutting Down After Logoff!   \x80"
                                                 : "System Shutting Down for External Event!\x80");
    s.host.SetTimer(kHostShutdownTicks);
    s.host.WaitForEvent(EventCode::Timed208);
    PrintConst(s, "\x1b[0m\x80");
    const uint8_t empty[1] = {0};
    s.host.RunHostFunction(kHostLogoffFunction, empty);
}

}  // namespace kesto
