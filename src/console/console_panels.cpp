// The bottom panels, rows 17 to 23: the Overview with the host's message and
// sysop statistics and the strip of every line, the memory panel with the
// longest quanta, a line's performance panel, and the help panel.
#include <cstring>

#include "console/console_parts.h"
#include "frame/dos_client.h"
#include "termio/format.h"
#include "termio/memory_figures.h"

namespace kesto {

namespace {

struct StatsField {
    uint16_t offset;
    uint8_t length;
    uint8_t row, column;
};

// Where each of the host's preformatted statistics lands in the Overview.
constexpr StatsField kStatsFields[8] = {
    {0x1C, 5, 18, 27}, {0x34, 14, 18, 65}, {0x5E, 5, 19, 27},  {0x7F, 5, 19, 74},
    {0xA0, 5, 20, 27}, {0xC1, 5, 20, 74},  {0xDD, 10, 21, 22}, {0x103, 5, 21, 74},
};

void OverviewPanel(ScreenWriter& w) {
    Bar(w, 17, {{10, " Message Statistics "}, {55, " Sysop Statistics "}});
    Labels(w, {
                  {18, 3, "Total # msgs in System:"},
                  {18, 50, "SYSOP last on:"},
                  {19, 3, "Number of Last Message:"},
                  {19, 50, "Last msg read by SYSOP:"},
                  {20, 3, "Number of Deleted Msgs:"},
                  {20, 50, "# msgs left since then:"},
                  {21, 3, "Number of next call is:"},
                  {21, 50, "Calls since that Logon:"},
              });
    Bar(w, 22, {});
    w.At(23, 1).Text("\x1b[0;30;47m Overview ").Char(0xB3);
    for (int g = 0; g < 4; ++g) w.Repeat(' ', 16).Char(0xB3);
    w.Char(' ');
}

void MemoryPanel(ScreenWriter& w) {
    Bar(w, 17, {{10, " VORN Memory Usage "}, {49, " 10 Longest"}, {60, " Quanta > 500ms "}});
    Labels(w, {
                  {18, 7, "VORN Base Mem:"},
                  {18, 30, "bytes"},
                  {19, 7, "Msg Index Tbl:"},
                  {19, 30, "bytes"},
                  {20, 4, "User Mem:"},
                  {20, 22, "bytes, EMS:"},
                  {20, 37, "k"},
                  {21, 4, "OM UDATA:"},
                  {21, 22, "bytes, EMS:"},
                  {21, 37, "k"},
                  {22, 5, "Line"},
                  {22, 17, "UD=EMS,"},
                  {22, 31, "OM=EMS"},
              });
    for (int row = 18; row <= 22; ++row) {
        Label(w, row, 51, "-");
        Label(w, row, 68, "-");
    }
    Bar(w, 23, {});
}

// The lines from the first whose area is in expanded memory to the highest,
// or " 0- 0" when no line's is.
void LineRange(ScreenWriter& w, int row, int column, const AreaFigure& ems) {
    uint8_t text[5];
    LineSpan span = ems.lines.value_or(LineSpan{0, 0});
    TwoDigitsBlank(text, span.first);
    text[2] = '-';
    TwoDigitsBlank(text + 3, span.last);
    w.At(row, column).Bytes(text, sizeof text);
}

void Bytes8(ScreenWriter& w, int row, int column, uint32_t bytes) {
    uint8_t text[8];
    FormatDword8(text, bytes);
    w.At(row, column).Bytes(text, sizeof text);
}

void Kilobytes5(ScreenWriter& w, int row, int column, uint32_t bytes) {
    uint32_t k = bytes / 1024;
    uint8_t text[6];
    FormatWord5(text, static_cast<uint16_t>(k > 65535 ? 65535 : k));
    text[5] = 'k';
    w.At(row, column).Bytes(text, sizeof text);
}

// The memory figures, as MEMORY computes them, taken once when the panel
// is drawn.
void MemoryFigureTexts(ConsoleSession& s, ScreenWriter& w) {
    DosResult<uint16_t> psp = CurrentProcess(s);
    const MemoryFigures f = ComputeMemoryFigures(s, psp ? *psp : 0);
    w.Text("\x1b[1;36;40m");
    Bytes8(w, 18, 21, f.sharedCodeBytes + f.languageTextBytes + f.commBufferBytes);
    Bytes8(w, 19, 21, f.indexBytes + f.emsIndexBytes);
    Bytes8(w, 20, 13, f.userData.bytes);
    Kilobytes5(w, 20, 32, f.emsUserData.bytes);
    Bytes8(w, 21, 13, f.moduleUdata.bytes);
    Kilobytes5(w, 21, 32, f.emsModuleUdata.bytes);
    LineRange(w, 22, 11, f.emsUserData);
    LineRange(w, 22, 25, f.emsModuleUdata);
}

void PerformancePanel(ScreenWriter& w, uint8_t line) {
    Bar(w, 17,
        {{9, " Line "},
         {15, "   "},
         {18, " Performance "},
         {43, " Line "},
         {49, "   "},
         {52, " Total "},
         {62, " System Total "}});
    uint8_t number[3];
    FormatByte3(number, line);
    w.At(17, 15).Text("\x1b[0;30;47m").Bytes(number, 3);
    w.At(17, 49).Bytes(number, 3);
    const char* labels[5] = {"CPU", "Disk", "Resp", "Turn", "Thpt"};
    for (int i = 0; i < 5; ++i) {
        Label(w, 18 + i, 4, labels[i]);
        Label(w, 18 + i, i < 2 ? 37 : 36, i < 2 ? "%" : "ms");
    }
    Labels(w, {
                  {18, 71, "Idle Sec"},
                  {19, 51, "CPU  Sec"},
                  {19, 71, "CPU  Sec"},
                  {20, 51, "Disk Sec"},
                  {20, 71, "Disk Sec"},
              });
    w.At(21, 42).Text("\x1b[0;30;47m").Repeat(0xDC, 39);
    Label(w, 22, 47, "Time Since Reset =");
    Bar(w, 23, {});
}

void HelpPanel(ScreenWriter& w) {
    Bar(w, 17, {{37, " Help "}});
    Labels(w, {
                  {18, 6, "Esc: Exit Remote Console"},
                  {18, 55, "F7: Freeze Perf Display"},
                  {19, 7, "F2: Set Line Control Mode"},
                  {19, 37, "PgUp/PgDn"},
                  {19, 55, "F8: Reset Perfmon Stats"},
                  {20, 7, "F3: Shutdown Functions"},
                  {20, 36, "Select Line"},
                  {20, 55, "F9: Show Memory Usage"},
                  {21, 3, "Alt-F3: Immediate Shutdown"},
                  {21, 35, "Display Group"},
                  {21, 54, "F10: Debug Dump to Disk"},
                  {22, 7, "F4: Send Msg to Line(s)"},
                  {22, 51, "Ctrl-B: Repaint Screen"},
              });
    Bar(w, 23, {});
}

void QuantaEntry(ScreenWriter& w, int i, uint16_t tag, uint16_t d) {
    constexpr char kHex[] = "0123456789ABCDEF";
    uint8_t text[13];
    for (int k = 0; k < 4; ++k) text[k] = static_cast<uint8_t>(kHex[(tag >> (12 - 4 * k)) & 0xF]);
    std::memcpy(text + 4, " - ", 3);
    text[7] = static_cast<uint8_t>('0' + d / 10000);
    text[8] = static_cast<uint8_t>('0' + d % 10000 / 1000);
    text[9] = static_cast<uint8_t>('0' + d % 1000 / 100);
    text[10] = '.';
    text[11] = static_cast<uint8_t>('0' + d % 100 / 10);
    text[12] = static_cast<uint8_t>('0' + d % 10);
    w.At(18 + i % 5, i < 5 ? 46 : 63).Bytes(text, sizeof text);
}

}  // namespace

void DrawBottomPanel(ConsoleSession& s) {
    ConsoleState& st = s.state;
    ScreenWriter w(s);
    w.Text("\x1b[17;1H\x1b[0m");
    for (int i = 0; i < 7; ++i) w.Text("\x1b[K\x1b[B");
    if (st.lineControlMode != 0) {
        LineControlHelp(w);
    } else if (st.helpShown != 0) {
        HelpPanel(w);
    } else if (st.panelMode == static_cast<uint8_t>(PanelMode::Overview)) {
        OverviewPanel(w);
        std::memset(st.statsFieldsSent, 0xFF, sizeof st.statsFieldsSent);
        std::memset(st.stripSent, 0xFF, sizeof st.stripSent);
        std::memset(st.dateSent, 0xFF, sizeof st.dateSent);
        std::memset(st.timeSent, 0xFF, sizeof st.timeSent);
    } else if (st.panelMode == static_cast<uint8_t>(PanelMode::Memory)) {
        MemoryPanel(w);
        MemoryFigureTexts(s, w);
        st.quantaDrawn = 0;
    } else if (st.panelMode == static_cast<uint8_t>(PanelMode::LinePerformance)) {
        PerformancePanel(w, st.perfLine);
        MarkFiguresUnsent(s);
    } else if (st.panelMode == static_cast<uint8_t>(PanelMode::MessageEntry)) {
        MessagePanel(w);
    } else if (st.panelMode == static_cast<uint8_t>(PanelMode::ShutdownMenu)) {
        ShutdownPanel(w);
    }
    w.Send();
}

void DrawOverviewFigures(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.panelMode != static_cast<uint8_t>(PanelMode::Overview) || st.helpShown != 0 || st.lineControlMode != 0)
        return;
    ScreenWriter w(s);
    if (std::memcmp(st.lineIndicators, st.stripSent, 64) != 0) {
        w.Text("\x1b[23;12H\x1b[0;30;47m");
        for (int g = 0; g < 4; ++g) {
            if (g > 0) w.Text("\x1b[C");
            w.Bytes(st.lineIndicators + g * 16, 16);
        }
        std::memcpy(st.stripSent, st.lineIndicators, sizeof st.stripSent);
    }
    bool colourSent = false;
    size_t at = 0;
    for (const StatsField& f : kStatsFields) {
        const uint8_t* text = st.stats.statsText + f.offset;
        uint8_t* sent = st.statsFieldsSent + at;
        at += f.length;
        if (std::memcmp(text, sent, f.length) == 0) continue;
        if (!colourSent) w.Text("\x1b[1;36;40m");
        colourSent = true;
        w.At(f.row, f.column).Bytes(text, f.length);
        std::memcpy(sent, text, f.length);
    }
    w.Send();
}

void DrawQuantaList(ConsoleSession& s) {
    ConsoleState& st = s.state;
    const HostLayout& L = s.Layout();
    uint16_t durations[kQuantaEntries], tags[kQuantaEntries];
    for (int i = 0; i < kQuantaEntries; ++i) {
        durations[i] = s.memory.Word(s.LineTable(static_cast<uint16_t>(L.longQuantaOffset + i * 2)));
        tags[i] = s.memory.Word(s.LineTable(static_cast<uint16_t>(L.longQuantaTags + i * 2)));
    }
    if (st.quantaDrawn != 0 && std::memcmp(durations, st.quantaSent, sizeof durations) == 0 &&
        std::memcmp(tags, st.quantaTagsSent, sizeof tags) == 0)
        return;
    ScreenWriter w(s);
    w.Text("\x1b[1;36;40m");
    for (int i = 0; i < kQuantaEntries; ++i) QuantaEntry(w, i, tags[i], durations[i]);
    w.Send();
    std::memcpy(st.quantaSent, durations, sizeof durations);
    std::memcpy(st.quantaTagsSent, tags, sizeof tags);
    st.quantaDrawn = 1;
}

void ChoosePanel(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.lineControlMode == 0) {
        if (st.helpShown != 0) {
            st.helpShown = 0;
        } else {
            st.panelMode = st.panelMode == static_cast<uint8_t>(PanelMode::Overview)
                               ? static_cast<uint8_t>(PanelMode::Memory)
                               : static_cast<uint8_t>(PanelMode::Overview);
        }
    } else {
        st.panelMode = static_cast<uint8_t>(PanelMode::LinePerformance);
        st.lineControlMode = 0;
        st.helpShown = 0;
        st.perfLine = st.selectedLine;
        StartLineFigures(s, st.selectedLine);
        InvalidateCell(s, st.selectedLine);
    }
    DrawBottomPanel(s);
    DrawOverviewFigures(s);
}

}  // namespace kesto
