// The console's entry and exit, its main loop with the text entry, the key
// map and the repaint.
#include "console/console.h"

#include <cstring>

#include "console/console_parts.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

// Runs the console as a loop of passes: RunConsole resets the shared ConsoleState, draws the
// screen and calls ConsolePass until it returns false, then Leave gives the terminal back. A pass
// first refreshes what is shown, then waits for a key or the timer and handles at most one key.
// StartInput runs the same pass in an inner loop, so the picture stays live while the operator
// types. A non-zero inputLimit is what sends a key to EntryKey instead of RunKey.
constexpr uint16_t kPassTicks = 99;
constexpr uint8_t kCtrlB = 0x02;
constexpr uint8_t kCtrlS = 0x13;
constexpr KeyCode kAltF3 = keys::Extended(0x6A);
constexpr uint8_t kConsoleTerminalMode = 6;
constexpr const char* kSingleLineRefusal = "The remote console cannot be used on VORN single line!";

// The text may have at most 8 bytes, because its full length is copied into the fixed buffer;
// "RmCon" leaves three zero bytes behind it.
void SetActivity(ConsoleSession& s, const char* text) {
    uint8_t buffer[8] = {};
    std::memcpy(buffer, text, std::strlen(text));
    s.host.HostRequest(HostRequestCode::ActivityText, 0, buffer);
}

// The whole screen: the frame, the bottom panel and the grid's line numbers.
void DrawScreen(ConsoleSession& s) {
    SendFrame(s);
    DrawBottomPanel(s);
    DrawLineNumbers(s);
}

}  // namespace

// Forgets what was already sent, so that unchanged values are sent again too. The cells are not
// drawn here: the 0xFF fill makes them differ from the cache, and the next RefreshGrid sends them.
// A frozen display is released as well.
void Repaint(ConsoleSession& s) {
    MarkFiguresUnsent(s);
    for (BarFigure& f : s.state.stats.top) f.computed = 0;
    for (BarFigure& f : s.state.stats.line) f.computed = 0;
    std::memset(s.state.cellCache, 0xFF, sizeof s.state.cellCache);
    s.state.displayFrozen = 0;
    DrawScreen(s);
    ComputeFigures(s);
}

namespace {

void ToggleHelp(ConsoleSession& s) {
    s.state.helpShown = s.state.helpShown != 0 ? 0 : 1;
    DrawBottomPanel(s);
    DrawOverviewFigures(s);
}

// Each press undoes one layer: line control first, then help, and only then the console itself.
// With both open it takes three presses to leave.
void EscapeKey(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.lineControlMode != 0) {
        st.lineControlMode = 0;
        // The selection highlight is not part of the cached text, so the cell must be invalidated
        // for RefreshGrid to draw it again without the highlight.
        InvalidateCell(s, st.selectedLine);
        DrawBottomPanel(s);
        DrawOverviewFigures(s);
        return;
    }
    if (st.helpShown != 0) {
        st.helpShown = 0;
        DrawBottomPanel(s);
        DrawOverviewFigures(s);
        return;
    }
    st.leaving = 1;
}

// One key outside the text entry.
void RunKey(ConsoleSession& s, KeyCode key) {
    // Keys whose handlers test lineControlMode themselves, such as K, D, U and the arrows, are
    // passed on unconditionally. F3, F4, Alt-F3 and S are decided here, because their meaning
    // depends on the mode.
    if (IsExtended(key)) {
        switch (key) {
            case keys::kF1: ToggleHelp(s); return;
            case keys::kF2: ToggleLineControl(s); return;
            case keys::kF3:
                if (s.state.lineControlMode != 0) {
                    KillSelectedLine(s);
                } else {
                    ShutdownMenu(s);
                }
                return;
            case keys::kF4:
                if (s.state.lineControlMode == 0) SendMessage(s);
                return;
            case keys::kF10: DebugDump(s); return;
            case kAltF3:
                if (s.state.lineControlMode == 0) ImmediateShutdown(s);
                return;
            case keys::kF5: UpSelectedLine(s); return;
            case keys::kF6: DownSelectedLine(s); return;
            case keys::kHome: MoveSelection(s, SelectionMove::Home); return;
            case keys::kEnd: MoveSelection(s, SelectionMove::End); return;
            case keys::kUp: MoveSelection(s, SelectionMove::Up); return;
            case keys::kDown: MoveSelection(s, SelectionMove::Down); return;
            case keys::kLeft: MoveSelection(s, SelectionMove::Left); return;
            case keys::kRight: MoveSelection(s, SelectionMove::Right); return;
            case keys::kF7: ToggleFreeze(s); return;
            case keys::kF8: ResetStatistics(s); return;
            case keys::kF9: ChoosePanel(s); return;
            case keys::kPgUp: ChangeGroup(s, GroupStep::Back); return;
            case keys::kPgDn: ChangeGroup(s, GroupStep::Forward); return;
            default: return;  // FIXME: line control, shutdown, messages and the dump come with their modes
        }
    }
    switch (AsciiUpper(CharacterOf(key))) {
        case keys::kEsc: EscapeKey(s); return;
        case keys::kCtrlR: ChangeGroup(s, GroupStep::Back); return;
        case keys::kCtrlC: ChangeGroup(s, GroupStep::Forward); return;
        case kCtrlB: Repaint(s); return;
        case 'K': KillSelectedLine(s); return;
        case 'D': DownSelectedLine(s); return;
        case 'U': UpSelectedLine(s); return;
        case keys::kCr: MonitorSelectedLine(s); return;
        case 'A': ToggleAutoMonitor(s); return;
        case 'S':
            if (s.state.lineControlMode == 0) ShutdownMenu(s);
            return;
        case keys::kCtrlW: MoveSelection(s, SelectionMove::Home); return;
        case keys::kCtrlP: MoveSelection(s, SelectionMove::End); return;
        case keys::kCtrlE: MoveSelection(s, SelectionMove::Up); return;
        case keys::kCtrlX: MoveSelection(s, SelectionMove::Down); return;
        case kCtrlS: MoveSelection(s, SelectionMove::Left); return;
        case keys::kCtrlD: MoveSelection(s, SelectionMove::Right); return;
        default: return;
    }
}

// One key in the text entry; true when the entry ends.
bool EntryKey(ConsoleSession& s, KeyCode key) {
    ConsoleState& st = s.state;
    if (IsExtended(key)) return false;
    uint8_t c = CharacterOf(key);
    if (c == keys::kEsc) {
        // Esc ends the entry with an empty buffer and length 0, which the code behind StartInput
        // sees just as it sees Enter on an empty field.
        std::memset(st.inputBuffer, 0, sizeof st.inputBuffer);
        st.inputLength = 0;
        return true;
    }
    if (c == keys::kCr) return true;
    if (c == keys::kBackspace) {
        if (st.inputLength > 0) {
            st.inputBuffer[--st.inputLength] = 0;
            ScreenWriter w(s);
            // 0x08 only moves the cursor back, so a blank overwrites the character and a second
            // 0x08 returns to its place.
            w.Char(0x08).Char(' ').Char(0x08);
            w.Send();
        }
        return false;
    }
    // Control characters and anything beyond the limit are dropped without an echo, so the screen
    // and the buffer stay in step.
    if (c < 0x20 || st.inputLength >= st.inputLimit) return false;
    st.inputBuffer[st.inputLength++] = c;
    ScreenWriter w(s);
    w.Char(c);
    w.Send();
    return false;
}

}  // namespace

// Returns false only when a key outside the text entry has left the console; a timer pass and a
// pass within the entry return true.
bool ConsolePass(ConsoleSession& s) {
    ConsoleState& st = s.state;
    const bool entering = st.inputLimit != 0;
    // The redraws below move the cursor, so its place in the entry field is saved here and
    // restored, with the typing colour, before the wait.
    if (entering) PrintConst(s, "\x1b[s\x80");
    RefreshGrid(s);
    if (st.panelMode == static_cast<uint8_t>(PanelMode::Overview) && st.helpShown == 0 && st.lineControlMode == 0)
        RefreshDateTime(s);
    SampleStatistics(s);
    ComputeFigures(s);
    DrawFigures(s);
    DrawOverviewFigures(s);
    CheckShutdownComplete(s);
    if (!entering) CheckAutoMonitor(s);
    if (entering) PrintConst(s, "\x1b[u\x1b[0;1;36m\x80");

    s.host.SetTimer(kPassTicks);
    s.host.WaitForEvent(EventCode::KeyOrTimer);
    if (!s.host.PeekKey()) {
        // Only passes without a key count down: a message set to 5 is replaced on the fifth such
        // pass.
        if (st.messageCountdown != 0 && --st.messageCountdown == 0) RestoreStatusLine(s);
        CheckHostShutdown(s);
        return true;
    }
    // A key removes the old message before it is handled, so a message that the key itself puts up
    // stays.
    if (st.messageCountdown != 0) RestoreStatusLine(s);
    KeyCode key = GetKey(s);
    if (st.inputLimit != 0) {
        if (EntryKey(s, key)) {
            st.inputLimit = 0;
            st.inputEnded = 1;
        }
        return true;
    }
    RunKey(s, key);
    return st.leaving == 0;
}

namespace {

// Cancels a pending shutdown before the console goes, and gives up the sampler lock under the
// console's own line.
void Leave(ConsoleSession& s) {
    if (s.state.shutdownPending != 0) CancelShutdown(s);
    ReleaseLock(s.shared.statsSamplerLock, s.OwnLine());
    s.host.SetTerminalMode(0);
    SetActivity(s, "");
}

}  // namespace

// Blocks until Enter or Esc and leaves the result in inputBuffer and inputLength. maxLength must
// be at least 1: a limit of 0 means that no entry is open, so keys would run as commands and
// inputEnded would stay 0.
void StartInput(ConsoleSession& s, uint8_t row, uint8_t column, uint8_t maxLength) {
    ConsoleState& st = s.state;
    if (maxLength > kInputBufferBytes) maxLength = kInputBufferBytes;
    st.inputLength = 0;
    st.inputLimit = maxLength;
    st.inputEnded = 0;
    // Clears one byte more than the limit, so a full entry still ends in 0: a limit of 8 clears
    // nine bytes.
    std::memset(st.inputBuffer, 0, static_cast<size_t>(maxLength) + 1);
    ScreenWriter w(s);
    w.At(row, column);
    w.Send();
    while (st.inputEnded == 0)
        if (!ConsolePass(s)) break;
}

void AbortConsole(ConsoleSession& s) {
    // Unlike Leave, this spares a shutdown that is already running.
    if (s.state.shutdownPending != 0 && s.state.shutdownRunning != 1) CancelShutdown(s);
}

void RunConsole(ConsoleSession& s) {
    // Refused before the terminal mode or the state is touched, so there is nothing for Leave to
    // undo.
    if (s.Layout().editionLines == 1) {
        PrintConst(s, kSingleLineRefusal);
        return;
    }
    s.host.SetTerminalMode(kConsoleTerminalMode);
    // The zero fill must come first, as the fields set below start from other values. Lines that
    // RefreshGrid does not reach keep the 0xFA indicator.
    std::memset(&s.state, 0, sizeof s.state);
    std::memset(s.state.cellCache, 0xFF, sizeof s.state.cellCache);
    std::memset(s.state.lineIndicators, 0xFA, sizeof s.state.lineIndicators);
    s.state.attachedLine = 0xFF;
    InitStatistics(s);
    DrawScreen(s);
    SetActivity(s, "RmCon");
    while (ConsolePass(s)) {
    }
    Leave(s);
}

}  // namespace kesto
