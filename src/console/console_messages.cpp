// Messages from the console to one line or to all, and the memory dump the
// host writes on the console's request.
#include <cstring>

#include "console/console_parts.h"
#include "frame/line_record.h"

namespace kesto {

namespace {

constexpr uint8_t kMessageWaiting = 0x04;
constexpr uint8_t kLoggingOn = 2;
constexpr uint8_t kDumpRequestBase = 100;

constexpr const char* kInvalidLineText = "                 Invalid Line Number Entered!               ";
constexpr const char* kOwnLineText = "             You cannot send msg to your own line!          ";
constexpr const char* kBroadcastText = "                 Message Sent to All Users!                 ";
constexpr const char* kSentText = "                  Message Sent to Line xx!                  ";
constexpr const char* kDumpText = "            Dumping Memory to file VORNDUMP.BIN             ";

// Decimal digits after leading blanks, up to the first non-digit.
int LineNumberOf(const uint8_t* text, size_t n) {
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    int value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

MessageEntry ParseMessageEntry(const uint8_t* text, size_t length) {
    size_t comma = 0;
    if (length >= 2 && text[1] == ',') {
        comma = 1;
    } else if (length >= 3 && text[2] == ',') {
        comma = 2;
    } else {
        return {MessageTarget::All, 0, 0};
    }
    return {MessageTarget::Line, LineNumberOf(text, comma), comma + 1};
}

void DeliverMessage(ConsoleSession& s, uint8_t line, const uint8_t* text, size_t length) {
    FarPtr record = s.LineRecord(line);
    if (s.memory.Byte(record + linerecord::kState) < kLoggingOn) return;
    FarPtr flags = record + linerecord::kMessageFlags;
    s.memory.SetByte(flags, static_cast<uint8_t>(s.memory.Byte(flags) | kMessageWaiting));
    const HostLayout& L = s.Layout();
    if (!s.host.MapLineContext(L.lineTableSegment, static_cast<uint16_t>(L.lineRecordBase + line * L.lineRecordSize),
                               L.hostDataSegment))
        return;
    FarPtr buffer = s.CallerRecord() + L.messageBufferOffset;
    for (size_t i = 0; i < length; ++i) s.memory.SetByte(buffer + static_cast<uint16_t>(i), text[i]);
    s.memory.SetByte(buffer + static_cast<uint16_t>(length), 0);
}

void SendMessage(ConsoleSession& s) {
    ConsoleState& st = s.state;
    const uint8_t panel = st.panelMode;
    st.panelMode = static_cast<uint8_t>(PanelMode::MessageEntry);
    DrawBottomPanel(s);
    StartInput(s, 20, 6, 70);
    if (st.inputLength != 0) {
        MessageEntry entry = ParseMessageEntry(st.inputBuffer, st.inputLength);
        uint8_t message[kInputBufferBytes + 2];
        const size_t length = st.inputLength - entry.textStart;
        std::memcpy(message, st.inputBuffer + entry.textStart, length);
        message[length] = '\r';
        if (entry.target == MessageTarget::All) {
            for (int line = 0; line <= s.HighestLine(); ++line)
                if (line != s.OwnLine()) DeliverMessage(s, static_cast<uint8_t>(line), message, length + 1);
            s.host.SwitchLineContext(s.OwnLine());
            ShowStatusMessage(s, kBroadcastText);
        } else if (entry.line == 0 || entry.line > s.HighestLine()) {
            ShowStatusMessage(s, kInvalidLineText);
        } else if (entry.line == s.OwnLine()) {
            ShowStatusMessage(s, kOwnLineText);
        } else {
            DeliverMessage(s, static_cast<uint8_t>(entry.line), message, length + 1);
            char sent[61];
            std::memcpy(sent, kSentText, sizeof sent);
            char* xx = std::strstr(sent, "xx");
            xx[0] = entry.line >= 10 ? static_cast<char>('0' + entry.line / 10 % 10) : ' ';
            xx[1] = static_cast<char>('0' + entry.line % 10);
            s.host.SwitchLineContext(s.OwnLine());
            ShowStatusMessage(s, sent);
        }
    }
    st.panelMode = panel;
    DrawBottomPanel(s);
    DrawOverviewFigures(s);
}

void MessagePanel(ScreenWriter& w) {
    Bar(w, 17, {});
    Label(w, 18, 21, "Enter Line#,Msg or just Msg to broadcast");
    Bar(w, 23, {});
}

void DebugDump(ConsoleSession& s) {
    ShowStatusMessage(s, kDumpText);
    s.state.messageCountdown = 1;
    // Only the full host layout offers the dump as a request.
    if (s.Layout().layoutVariant == 2)
        s.host.HostRequest(HostRequestCode::MemoryDump, static_cast<uint16_t>(s.OwnLine() + kDumpRequestBase), nullptr);
}

}  // namespace kesto
