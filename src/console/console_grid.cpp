// The line grid: one group of 16 lines, two cells a row, each rebuilt every
// pass from the host's line records and caller contexts and sent only when
// its 30 characters changed. The same pass keeps the Overview strip's
// indicator of every line.
#include <cstring>

#include "console/console_parts.h"
#include "termio/format.h"

namespace kesto {

namespace {

// Turns the host's line records into the grid. RefreshGrid runs once a pass: BuildCell makes the
// text of a line and sets its indicator, the text is compared with cellCache, and DrawCell sends
// what differs within the shown group. The cache stands for what is on the screen, so code that
// changes the screen in another way must call InvalidateCell, as ChangeGroup does after blanking
// the cells. A cell is 17 characters of name or status, 4 of bps, 4 of menu and 5 of function.
constexpr int kGridRow = 8;
constexpr int kGroupLines = 16;
constexpr uint8_t kDot = 0xFA;

// hasCaller has an effect only together with hasBps, because BuildCell stops before CallerParts
// when hasBps is false.
struct StateLook {
    const char* status;
    uint8_t letter;   // indicator on the host's own console
    uint8_t graphic;  // indicator elsewhere
    bool hasCaller;   // name, bps, menu and function come from the caller context
    bool hasBps;
};

// Indexed directly by the state byte of the line record, so the order is fixed; BuildCell turns
// away states above 9 before it looks here.
constexpr StateLook kStates[10] = {
    {"- Down -", 'D', 0x19, false, false},
    {"Idle", 0xFE, 0xFE, false, false},
    {"Logging On", 'L', 0x04, false, true},
    {"", 'U', 0x01, true, true},
    {"", 'U', 0x01, true, true},
    {"", 'U', 0x01, true, true},
    {"-Resetting Line-", '-', '-', false, false},
    {"! Retrying Modem", '!', '!', false, false},
    {"No Modem Response", '-', '-', false, false},
    {"-Integrated Mail-", 'M', 0x15, false, true},
};

// The host's index counts from 1 in both tables, and 0 means no entry: index 6 is "9600" here,
// while index 10 of the second table is " 19k".
constexpr const char* kBpsTable1[12] = {" 300", " 600", "1200", "2400", "4800", "9600",
                                        " 19k", " 110", " 150", " 38k", " 57k", "115k"};
constexpr const char* kBpsTable2[19] = {" 300", "1200", "2400", "4800", "7200", "9600", " 12k", " 14k", " 16k", " 19k",
                                        " 21k", " 24k", " 26k", " 28k", " 31k", " 33k", " 38k", " 57k", "115k"};
constexpr const char kFunctionNames[] =
    "SfileSelstLpartFareaMsub RdmsgWrmsgScmsgDemsgLogofDtimeMret BillCFileMCWaitRMPtrUD017UD018UD019Dbase"
    "RconsLwho Chat BdselChgPWXplvlUfileUfileUfileUfileCnfig Q&A DvoteRawDLMtop UD036UD037UD038UD039UD040"
    "UD041UD042Logon-44- MgotoPdnldPupldPdel PluplLuserConf1Conf2IgnOnIgOff";
constexpr int kNamedFunctions = 54;
// FunctionName finds a name at (code - 1) * 5, so each must take exactly five characters, blanks
// included. Code 2 starts at offset 5, and code 54 ends with the string.
static_assert(sizeof kFunctionNames - 1 == kNamedFunctions * 5);

// Copies up to n characters of a host text (ended early by 0) into a field.
size_t CopyHostText(ConsoleSession& s, FarPtr from, uint8_t* field, size_t n) {
    // What lies behind an early 0 keeps its old content and no 0 is written, so callers blank the
    // field beforehand.
    size_t i = 0;
    for (; i < n; ++i) {
        uint8_t c = s.memory.Byte(from + static_cast<uint16_t>(i));
        if (c == 0) break;
        field[i] = c;
    }
    return i;
}

// Cuts the text at width but does not pad it; the field must already hold blanks.
void PutText(uint8_t* field, const char* text, size_t width) {
    size_t n = std::strlen(text);
    std::memcpy(field, text, n < width ? n : width);
}

void FunctionName(uint8_t code, uint8_t* field5) {
    // Codes above the table are shown by number: 60 becomes "UD 60".
    if (code >= 1 && code <= kNamedFunctions) {
        std::memcpy(field5, kFunctionNames + (code - 1) * 5, 5);
        return;
    }
    if (code == 0) return;  // no function: left blank
    field5[0] = 'U';
    field5[1] = 'D';
    FormatByte3(field5 + 2, code);
}

// The caller-context parts of a cell: name, bps, menu and function.
void CallerParts(ConsoleSession& s, uint8_t line, const StateLook& look, uint8_t* cell, bool& bright) {
    // Needs the line's context mapped, which BuildCell does just before the call; CallerRecord is
    // then read as that line's caller.
    const HostLayout& L = s.Layout();
    FarPtr record = s.CallerRecord();
    auto field = [&](uint16_t offset) { return FarPtr{static_cast<uint16_t>(record.offset + offset), record.segment}; };
    // Mind the two names: rec is the line's record in the host's table, record the caller context.
    FarPtr rec = s.LineRecord(line);
    uint16_t port = s.memory.Word(rec + linerecord::kPort);
    uint8_t function = s.memory.Byte(rec + linerecord::kFunction);
    FarPtr overrides = field(L.overrideTextOffset);
    FarPtr flags = field(L.overrideFlagsOffset);

    if (look.hasCaller) {
        std::memset(cell, ' ', 17);
        if (s.memory.Byte(flags + display_override::kNameFlag) != 0) {
            CopyHostText(s, overrides + display_override::kNameText, cell, 17);
        } else {
            CopyHostText(s, record, cell, 17);
        }
    }

    FarPtr connection = field(L.connectionOffset);
    // Can only switch bright on, as BuildCell has already set it from the line record's flag.
    bright = bright || s.memory.Byte(connection) != 0;
    uint8_t index1 = s.memory.Byte(connection + 1);
    // Only layout variant 2 has the second index; elsewhere it counts as 0, which selects the
    // first table.
    uint8_t index2 = L.layoutVariant == 2 ? s.memory.Byte(connection + 2) : 0;
    if (index1 == 0) index1 = s.memory.Byte(field(L.fallbackBpsOffset));
    uint8_t* bps = cell + 17;
    // Port 0 wins over both indexes, and the second index over the first. A second index above 19
    // leaves the field blank, since the first table is used only when the second index is 0.
    if (port == 0) {
        PutText(bps, "Ghst", 4);
    } else if (index2 >= 1 && index2 <= 19) {
        PutText(bps, kBpsTable2[index2 - 1], 4);
    } else if (index2 == 0 && index1 >= 1 && index1 <= 12) {
        PutText(bps, kBpsTable1[index1 - 1], 4);
    }
    // Tested last, so an override text also replaces "Ghst".
    if (s.memory.Byte(flags + display_override::kBpsFlag) != 0)
        CopyHostText(s, overrides + display_override::kBpsText, bps, 4);

    if (!look.hasCaller) return;
    uint8_t* menu = cell + 21;
    if (s.memory.Byte(flags + display_override::kMenuFlag) != 0) {
        CopyHostText(s, overrides + display_override::kMenuText, menu, 4);
    } else {
        CopyHostText(s, field(static_cast<uint16_t>(L.menuNameOffset + 4)), menu, 4);
    }
    uint8_t* func = cell + 25;
    if (s.memory.Byte(flags + display_override::kFunctionFlag) != 0) {
        CopyHostText(s, overrides + display_override::kFunctionText, func, display_override::kFunctionWidth);
    } else {
        FunctionName(function, func);
    }
}

void DrawCell(ConsoleSession& s, ScreenWriter& w, uint8_t line, const uint8_t* cell, bool bright) {
    int p = (line - 1) % kGroupLines;
    int row = kGridRow + p / 2;
    int column = p % 2 == 0 ? 5 : 45;
    // The '*' and the highlight below are not in the compared text, so whoever changes them must
    // invalidate the cell.
    w.Text("\x1b[0;1;44m").At(row, column).Char(line == s.state.autoMonitorLine ? '*' : ' ');
    if (s.state.lineControlMode != 0 && line == s.state.selectedLine) w.Text("\x1b[0;30;47m");
    w.Bytes(cell, 17).Text("\x1b[2C");
    w.Text(bright ? "\x1b[1;37;44m" : "\x1b[0;37;44m").Bytes(cell + 17, 4).Text("\x1b[C");
    w.Text("\x1b[1m").Bytes(cell + 21, 4).Text("\x1b[C").Bytes(cell + 25, 5);
}

// Groups count from 0: a last group of 3 covers 64 lines, one of 5 covers 96.
uint8_t LastGroup(const ConsoleSession& s) { return s.Layout().layoutVariant == 2 ? 5 : 3; }

}  // namespace

// The indicator is set before the early returns, so a line gets one even if its caller cannot be
// read.
void BuildCell(ConsoleSession& s, uint8_t line, uint8_t* cell, bool& bright) {
    std::memset(cell, ' ', kCellWidth);
    FarPtr rec = s.LineRecord(line);
    uint8_t state = s.memory.Byte(rec + linerecord::kState);
    uint16_t port = s.memory.Word(rec + linerecord::kPort);
    bright = (s.memory.Byte(rec + linerecord::kBpsFlags) & 0x80) != 0;
    if (state > 9) {
        // A state the host does not define: its number, nothing else.
        PutText(cell, "State", 17);
        FormatByte3(cell + 5, state);
        s.state.lineIndicators[line - 1] = '?';
        return;
    }
    const StateLook& look = kStates[state];
    PutText(cell, state == 1 && port == 0 ? "No Task" : look.status, 17);
    s.state.lineIndicators[line - 1] = s.OwnLine() == 0 ? look.letter : look.graphic;
    if (!look.hasBps) return;
    // Without MapLineContext the caller's parts cannot be read: the cell
    // shows the status alone.
    if (!s.host.MapLineContext(s.Layout().lineTableSegment,
                               static_cast<uint16_t>(s.Layout().lineRecordBase + line * s.Layout().lineRecordSize),
                               s.Layout().hostDataSegment))
        return;
    CallerParts(s, line, look, cell, bright);
    // Reached only after a successful mapping: it puts the console's own context back before the
    // pass goes on.
    s.host.SwitchLineContext(s.OwnLine());
}

void RefreshGrid(ConsoleSession& s) {
    ConsoleState& st = s.state;
    uint8_t highest = s.HighestLine();
    // The cache has room for kConsoleLines lines, so a higher line number must not get into the
    // loop.
    if (highest > kConsoleLines) highest = kConsoleLines;
    int first = st.displayGroup * kGroupLines + 1;
    ScreenWriter w(s);
    for (int n = 1; n <= highest; ++n) {
        uint8_t cell[kCellWidth];
        bool bright = false;
        BuildCell(s, static_cast<uint8_t>(n), cell, bright);
        // Skips only after BuildCell, because the indicators of lines in other groups must stay
        // current too.
        if (n < first || n >= first + kGroupLines) continue;
        if (std::memcmp(cell, st.cellCache[n - 1], kCellWidth) == 0) continue;
        DrawCell(s, w, static_cast<uint8_t>(n), cell, bright);
        std::memcpy(st.cellCache[n - 1], cell, kCellWidth);
    }
    w.Send();
    // Stays as it was for a group without lines: with 20 lines, group 2 would start at 33. Line
    // control selects from this value, so it must name an existing line.
    if (first <= highest) st.firstShownLine = static_cast<uint8_t>(first);
}

void DrawLineNumbers(ConsoleSession& s) {
    ScreenWriter w(s);
    w.Text("\x1b[0;1;44m");
    int first = s.state.displayGroup * kGroupLines + 1;
    for (int n = first; n < first + kGroupLines; ++n) {
        int p = n - first;
        w.At(kGridRow + p / 2, p % 2 == 0 ? 2 : 42);
        // Two limits apply: beyond the edition's count the number itself becomes dots, and beyond
        // the highest line the cell gets dots, as RefreshGrid never draws it.
        if (n > s.Layout().editionLines) {
            w.Char(kDot).Char(kDot);
        } else {
            uint8_t number[2];
            TwoDigitsBlank(number, static_cast<uint8_t>(n));
            w.Bytes(number, 2);
        }
        if (n > s.HighestLine()) w.Text("\x1b[2C").Char(kDot).Char(' ').Char(kDot).Char(' ').Char(kDot);
    }
    w.Send();
}

void InvalidateCell(ConsoleSession& s, uint8_t line) {
    // The range check matters to ChangeGroup, which passes all 16 numbers of a group whether or
    // not those lines exist.
    if (line >= 1 && line <= kConsoleLines) std::memset(s.state.cellCache[line - 1], 0xFF, kCellWidth);
}

void ChangeGroup(ConsoleSession& s, GroupStep step) {
    ConsoleState& st = s.state;
    // The selected line must stay within the shown group, so the group cannot change during line
    // control.
    if (st.lineControlMode != 0) return;
    if (step == GroupStep::Back && st.displayGroup == 0) return;
    if (step == GroupStep::Forward && st.displayGroup >= LastGroup(s)) return;
    st.displayGroup = static_cast<uint8_t>(st.displayGroup + static_cast<int>(step));
    ScreenWriter w(s);
    w.Text("\x1b[0;1;44m");
    // RefreshGrid skips lines above the highest, so without this the old group's text would stay
    // in their cells.
    for (int row = kGridRow; row < kGridRow + 8; ++row) {
        for (int half = 0; half < 2; ++half) {
            int c = half * 40;
            w.At(row, c + 5).Repeat(' ', 19).At(row, c + 25).Repeat(' ', 4);
            w.At(row, c + 30).Repeat(' ', 4).At(row, c + 35).Repeat(' ', 5);
        }
    }
    w.Send();
    DrawLineNumbers(s);
    // The cells are blank now, but the cache may still hold their text from an earlier visit; it
    // would compare equal and they would stay empty.
    for (int i = 0; i < kGroupLines; ++i)
        InvalidateCell(s, static_cast<uint8_t>(st.displayGroup * kGroupLines + 1 + i));
}

}  // namespace kesto
