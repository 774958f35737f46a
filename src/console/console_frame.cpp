// The screen frame, the status line with its timed messages, and the date and
// time of the Overview.
#include <cstring>

#include "console/console_parts.h"
#include "frame/dos_client.h"
#include "termio/format.h"

namespace kesto {

namespace {

// Builds the fixed parts of the screen as ANSI sequences. SendFrame clears the screen and sends
// the title row, boxes and empty grid in one go, then has RestoreStatusLine write row 24.
// ShowStatusMessage puts a message there and starts messageCountdown, which the main loop counts
// down before it calls RestoreStatusLine again. The small drawing helpers only append to the
// caller's ScreenWriter, and the caller must send it.
constexpr const char* kMonitorTitle = "KESTO Console Monitor Version 1.21";
// The status line's field between the frame characters, 59 characters.
constexpr const char* kProductNotice = "    KESTO - the sysop's toolkit for the VORN BBS host      ";
constexpr const char* kShutdownMessage = "             System Shutting Down After Logoff!             ";
constexpr const char* kMonths[12] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                     "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
constexpr uint8_t kBarChar = 0xDC;
constexpr uint8_t kFrameChar = 0xB3;
constexpr size_t kHostIdLimit = 20;
constexpr int kMessagePasses = 5;

// StatusLine sends exactly 59 bytes from this pointer, so a shorter text would be read past its
// end.
static_assert(std::char_traits<char>::length(kProductNotice) == 59);

// "2.2M-16" from the host's version text and the edition's line count.
void VersionLabel(ConsoleSession& s, uint8_t* label8) {
    // The buffer starts as zeros, so a missing version digit shows as '?'. The line count takes at
    // most three characters from index 5, which just fills the 8 bytes.
    uint8_t version[16] = {};
    s.host.HostRequest(HostRequestCode::VersionText, 0, version);
    std::memset(label8, ' ', 8);
    label8[0] = version[0] != 0 ? version[0] : '?';
    label8[1] = '.';
    label8[2] = version[0] != 0 && version[1] != 0 ? version[1] : '?';
    label8[3] = 'M';
    label8[4] = '-';
    // The line count without leading blanks.
    uint8_t lines[3];
    FormatByte3(lines, s.Layout().editionLines);
    size_t at = 5;
    for (uint8_t c : lines)
        if (c != ' ') label8[at++] = c;
}

// The host's identification text up to and including its first blank.
size_t HostIdText(ConsoleSession& s, uint8_t* text) {
    // An offset of 0 yields an empty text, and TopRow then draws no identification.
    uint16_t offset = s.Layout().hostIdTextOffset;
    if (offset == 0) return 0;
    // Only the segment comes from the header's far pointer; the offset within it comes from the
    // layout.
    uint16_t codeSegment = s.memory.Far(s.Header(header::kPrintHostTextSlot)).segment;
    size_t n = 0;
    while (n < kHostIdLimit) {
        uint8_t c = s.memory.Byte(FarPtr{static_cast<uint16_t>(offset + n), codeSegment});
        if (c == 0 || c == 0x80) break;
        text[n++] = c;
        // The blank is stored before the loop stops, so it counts in the returned length.
        if (c == ' ') break;
    }
    return n;
}

void TopRow(ConsoleSession& s, ScreenWriter& w) {
    uint8_t label[8];
    VersionLabel(s, label);
    w.Text("\x1b[1;37;41m VORN ").Bytes(label, 8);
    w.Text("\x1b[46m").Repeat(' ', 10);
    // The 24 columns already written are 6 for the name, 8 for the label and 10 blanks. The title
    // has 34 characters, so 22 blanks fill the row to column 80.
    w.Text("\x1b[0;30;46m").Text(kMonitorTitle).Repeat(' ', 80 - 24 - std::strlen(kMonitorTitle));
    uint8_t id[kHostIdLimit];
    size_t n = HostIdText(s, id);
    // Texts shorter than two characters are left out. The leading blank and the text end at column
    // 80: with n = 5 the blank stands in column 75 and the text in 76 to 80.
    if (n + 1 > 2) {
        w.At(1, static_cast<int>(80 - n)).Text("\x1b[1;37;41m ").Bytes(id, n);
    }
}

// A box row: the frame in black on white, the label, the unit.
void BoxRow(ScreenWriter& w, int row, int firstColumn, int lastColumn, int labelColumn, const char* colour,
            const char* label, int unitColumn, const char* unit) {
    // Draws the whole row first and then writes label and unit over it. For columns 1 to 39 that
    // is an edge, 37 blanks and an edge.
    w.At(row, firstColumn)
        .Text("\x1b[0;30;47m \x1b[0;40m")
        .Repeat(' ', static_cast<size_t>(lastColumn - firstColumn - 1));
    w.Text("\x1b[0;30;47m ");
    w.At(row, labelColumn).Text(colour).Text(label);
    w.At(row, unitColumn).Text("\x1b[1;37;40m").Text(unit);
}

void FullBar(ScreenWriter& w, int row) { Bar(w, row, {}); }

void StatusLine(ScreenWriter& w, const uint8_t* field59, const char* fieldColour) {
    // The pieces add up to 80 columns: 10, the frame, the 59-character field, the frame and 9
    // more. Autowrap is off meanwhile, so that writing column 80 cannot move the cursor on and
    // scroll the screen.
    w.Text("\x1b[24;1H\x1b[?7l\x1b[0;46m ");
    w.Text("\x1b[1;37;46mEsc=Exit\x1b[0;30;46m ").Char(kFrameChar);
    w.Text(fieldColour).Bytes(field59, 59);
    w.Text("\x1b[0;30;46m").Char(kFrameChar).Char(' ');
    w.Text("\x1b[1;37;46mF1=Help\x1b[0;46m ");
    w.Text("\x1b[0m\x1b[H\x1b[?7h");
}

}  // namespace

// Titles are laid over a full line of bar characters; columns count from 1, so column 11 starts at
// index 10. Text beyond column 80 is cut, and an empty list gives a plain bar.
void Bar(ScreenWriter& w, int row, std::initializer_list<BarTitle> titles) {
    uint8_t line[80];
    std::memset(line, kBarChar, sizeof line);
    for (const BarTitle& t : titles) {
        size_t n = std::strlen(t.text);
        size_t start = static_cast<size_t>(t.column - 1);
        for (size_t i = 0; i < n && start + i < 80; ++i) line[start + i] = static_cast<uint8_t>(t.text[i]);
    }
    // The last column is written with autowrap off, so the cursor stays on the row.
    w.At(row, 1).Text("\x1b[?7l\x1b[0;30;47m").Bytes(line, 80).Text("\x1b[?7h");
}

void Label(ScreenWriter& w, int row, int column, const char* text) {
    w.At(row, column).Text("\x1b[1;36;40m").Text(text);
}

void Labels(ScreenWriter& w, std::initializer_list<PanelLabel> labels) {
    for (const PanelLabel& l : labels) Label(w, l.row, l.column, l.text);
}

void SendFrame(ConsoleSession& s) {
    ScreenWriter w(s);
    w.Text("\x1b[?7h\x1b[0m\x1b[H\x1b[J");
    TopRow(s, w);
    // The two blanks at column 40 open the bar above the gap between the boxes, which end at
    // column 39 and begin again at 42.
    Bar(w, 2, {{11, " System Loading "}, {40, "  "}, {53, " System Response "}});
    const char* colours[3] = {"\x1b[1;32;40m", "\x1b[1;31;40m", "\x1b[0;36;40m"};
    const char* left[3] = {"Idle", "CPU", "Disk"};
    const char* right[3] = {"Resp", "Turn", "Thpt"};
    for (int i = 0; i < 3; ++i) {
        BoxRow(w, 3 + i, 1, 39, 4, colours[i], left[i], 37, "%");
        BoxRow(w, 3 + i, 42, 80, 44, colours[i], right[i], 76, "ms");
    }
    FullBar(w, 6);
    w.At(7, 1)
        .Text("\x1b[0;30;47m")
        .Text("  #  Caller/Status       Bps Menu Func    #  Caller/Status       Bps Menu Func  ");
    for (int row = 8; row <= 15; ++row) w.At(row, 1).Text("\x1b[0;1;44m\x1b[2K");
    FullBar(w, 16);
    w.Send();
    RestoreStatusLine(s);
}

// The message must have at least 59 characters; a 60th is not shown.
void ShowStatusMessage(ConsoleSession& s, const char* message60) {
    ScreenWriter w(s);
    StatusLine(w, reinterpret_cast<const uint8_t*>(message60), "\x1b[5;1;37;46m");
    w.Send();
    s.state.messageCountdown = kMessagePasses;
}

void RestoreStatusLine(ConsoleSession& s) {
    if (s.state.shutdownPending != 0) {
        ShowStatusMessage(s, kShutdownMessage);
    } else {
        ScreenWriter w(s);
        StatusLine(w, reinterpret_cast<const uint8_t*>(kProductNotice), "\x1b[0;30;46m");
        w.Send();
    }
    // Also undoes the countdown that ShowStatusMessage has just started, so the shutdown message
    // stays instead of timing out.
    s.state.messageCountdown = 0;
}

void FormatConsoleDate(uint8_t* text10, uint16_t year, uint8_t month, uint8_t day) {
    TwoDigitsBlank(text10, day);
    text10[2] = ' ';
    const char* name = month >= 1 && month <= 12 ? kMonths[month - 1] : "??? ";
    std::memcpy(text10 + 3, name, 4);
    text10[7] = '\'';
    // The remainder keeps two digits after 1999: 2003 gives 103, then 03.
    TwoDigits(text10 + 8, static_cast<uint8_t>((year - 1900u) % 100u));
}

void FormatConsoleTime(uint8_t* text8, uint8_t hour, uint8_t minute, uint8_t second) {
    TwoDigits(text8, hour);
    text8[2] = ':';
    TwoDigits(text8 + 3, minute);
    text8[5] = ':';
    TwoDigits(text8 + 6, second);
}

void RefreshDateTime(ConsoleSession& s) {
    DosDate date = GetDate(s);
    uint8_t dateText[10];
    FormatConsoleDate(dateText, date.year, date.month, date.day);
    DosTime time = GetTime(s);
    uint8_t timeText[8];
    FormatConsoleTime(timeText, time.hour, time.minute, time.second);
    ScreenWriter w(s);
    // RunConsole zeroes dateSent and timeSent, so the first pass differs and sends both; later
    // passes send just the part that changed.
    if (std::memcmp(dateText, s.state.dateSent, sizeof dateText) != 0) {
        w.At(18, 36).Text("\x1b[0;1m").Bytes(dateText, sizeof dateText);
        std::memcpy(s.state.dateSent, dateText, sizeof dateText);
    }
    if (std::memcmp(timeText, s.state.timeSent, sizeof timeText) != 0) {
        w.At(20, 37).Text("\x1b[0;1m").Bytes(timeText, sizeof timeText);
        std::memcpy(s.state.timeSent, timeText, sizeof timeText);
    }
    w.Send();
}

}  // namespace kesto
