// Watching a line: the host copies the watched line's output to the
// console's terminal and, where the line allows it, the operator's keys go
// into the line's input. Every reason the host would refuse is checked
// first, so that each has its own message.
#include "console/console_parts.h"
#include "frame/line_record.h"
#include "termio/ansi.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kMonitored = 0x80;
constexpr uint8_t kKeysPassed = 0x20;
constexpr uint16_t kWatchTicks = 99;
constexpr uint8_t kNoPortReason = 1;

constexpr const char* kOwnLineText = "             You cannot monitor your own line!              ";
constexpr const char* kOldHostText = "           Monitoring Not Available in VORN 2.2!            ";
constexpr const char* kNoPortText = "             Line has no port - Cannot Monitor!             ";
constexpr const char* kNotOnText = "          Line is not logged on - Cannot Monitor!           ";
constexpr const char* kWatchesText = "   Line is currently monitoring another - Cannot Monitor!   ";
constexpr const char* kWatchedText = "      Current line is being monitored - Cannot Monitor!     ";
constexpr const char* kTakenText = "     Line is already being monitored - Cannot Monitor!      ";
constexpr const char* kChatRefused = "\r\nLine is chatting with another or unavailable!\r\n\x80";

bool CallerOn(ConsoleSession& s, uint8_t line) {
    uint8_t state = s.memory.Byte(s.LineRecord(line) + linerecord::kState);
    return state >= 2 && state <= 5;
}

void LeaveMode(ConsoleSession& s) {
    s.state.lineControlMode = 0;
    InvalidateCell(s, s.state.selectedLine);
    DrawBottomPanel(s);
}

void PassKey(ConsoleSession& s, uint8_t line, KeyCode key) {
    const uint8_t flags = s.memory.Byte(s.LineRecord(line) + static_cast<uint16_t>(linerecord::kFlags));
    if ((flags & kKeysPassed) == 0) return;
    if (IsExtended(key)) {
        s.host.LineControl(LineControlOp::SendCharacter, line, 0);
        s.host.LineControl(LineControlOp::SendCharacter, line, ScanCodeOf(key));
    } else {
        s.host.LineControl(LineControlOp::SendCharacter, line, CharacterOf(key));
    }
}

void Watch(ConsoleSession& s, uint8_t line) {
    ConsoleState& st = s.state;
    // The frame's record of the attachment is what the abort releases.
    st.attachedLine = line;
    s.frame.attachedLine = line;
    SetColour(s, 0x0F);
    PrintConst(s, "\x1b[H\x1b[J\x80");
    while (CallerOn(s, line)) {
        s.host.SetTimer(kWatchTicks);
        s.host.WaitForEvent(EventCode::KeyOrTimer);
        if (!s.host.PeekKey()) {
            SampleStatistics(s);
            continue;
        }
        KeyCode key = GetKey(s);
        if (key == keys::kF1) {
            if (s.host.LineControl(LineControlOp::Chat, line, 0).failed) PrintConst(s, kChatRefused);
        } else if (key == keys::kF2) {
            if (st.autoMonitorLine == line) st.autoMonitorLine = 0;
            break;
        } else {
            PassKey(s, line, key);
        }
    }
    s.host.LineControl(LineControlOp::Release, line, 0);
    st.attachedLine = 0xFF;
    s.frame.attachedLine = 0xFF;
    st.lineControlMode = 0;
    Repaint(s);
}

}  // namespace

void MonitorSelectedLine(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.lineControlMode == 0) return;
    const uint8_t line = st.selectedLine;
    if (line == s.OwnLine() || s.Layout().layoutVariant < 2) {
        ShowStatusMessage(s, line == s.OwnLine() ? kOwnLineText : kOldHostText);
        LeaveMode(s);
        return;
    }
    FarPtr record = s.LineRecord(line);
    if (s.memory.Word(record + linerecord::kPort) == 0) return ShowStatusMessage(s, kNoPortText);
    if (!CallerOn(s, line)) return ShowStatusMessage(s, kNotOnText);
    for (int l = 0; l <= s.HighestLine(); ++l) {
        const uint8_t by = s.memory.Byte(s.LineRecord(static_cast<uint8_t>(l)) + linerecord::kMonitoredBy);
        if ((by & kMonitored) == 0) continue;
        if ((by & 0x7F) == line) return ShowStatusMessage(s, kWatchesText);
        if (l == s.OwnLine()) return ShowStatusMessage(s, kWatchedText);
    }
    LineControlResult attached = s.host.LineControl(LineControlOp::Monitor, line, 0);
    if (attached.failed) return ShowStatusMessage(s, attached.reason == kNoPortReason ? kNoPortText : kTakenText);
    Watch(s, line);
}

void ToggleAutoMonitor(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.lineControlMode == 0) return;
    st.lineControlMode = 0;
    if (s.Layout().layoutVariant < 2 || st.selectedLine == s.OwnLine()) {
        ShowStatusMessage(s, s.Layout().layoutVariant < 2 ? kOldHostText : kOwnLineText);
        DrawBottomPanel(s);
        InvalidateCell(s, st.selectedLine);
        return;
    }
    InvalidateCell(s, st.autoMonitorLine);
    st.autoMonitorLine = st.autoMonitorLine == st.selectedLine ? 0 : st.selectedLine;
    InvalidateCell(s, st.selectedLine);
    DrawBottomPanel(s);
}

void CheckAutoMonitor(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.autoMonitorLine == 0 || !CallerOn(s, st.autoMonitorLine)) return;
    st.lineControlMode = 1;
    st.selectedLine = st.autoMonitorLine;
    MonitorSelectedLine(s);
}

}  // namespace kesto
