// The console's parts on a single-line fake host, for what the keys of this
// build cannot reach: messages, the text entry, the performance panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_parts.h"
#include "frame/line_record.h"
#include "frame/module_header.h"
#include "module/host_info_import.h"
#include "support/terminal_screen.h"
#include "support/test_session.h"

namespace kesto::testing {
namespace {

host::HostSettings Edition(uint8_t lines, uint8_t highest) {
    host::HostSettings settings;
    settings.editionLines = lines;
    settings.highestLine = highest;
    return settings;
}

class ConsoleUnit {
public:
    explicit ConsoleUnit(host::HostSettings settings = Edition(16, 4))
        : ts_(settings, 1), cs_{{ts_.moduleSession()}, ts_.state().console} {
        ImportHostInfo(ts_.moduleSession());
        // Zeroing comes first, since it covers the whole state and would wipe the two fills below.
        // 0xFA is the dot the indicator strip shows for a line not in use.
        std::memset(&cs_.state, 0, sizeof cs_.state);
        std::memset(cs_.state.cellCache, 0xFF, sizeof cs_.state.cellCache);
        std::memset(cs_.state.lineIndicators, 0xFA, sizeof cs_.state.lineIndicators);
    }
    ConsoleSession& Console() { return cs_; }
    FakeHost& Host() { return ts_.host(); }
    TestSession& Test() { return ts_; }
    // Replays only what was sent since the last ClearOutput. Take the screen before clearing, or
    // the parts drawn earlier will be missing.
    std::vector<std::string> Screen() {
        TerminalScreen screen;
        screen.Feed(ts_.host().Output());
        return screen.Rows(TrailingBlanks::Kept);
    }
    void SetLineTableDword(uint16_t offset, uint32_t value) {
        // The offset counts from the start of the line table's segment. Values are 32 bits wide,
        // so a table with one per line needs line * 4 added by the test.
        ts_.memory().SetDword(FarPtr{offset, cs_.Layout().lineTableSegment}, value);
    }
    uint32_t LineTableDword(uint16_t offset) {
        return ts_.memory().Dword(FarPtr{offset, cs_.Layout().lineTableSegment});
    }

private:
    // Must stay declared before cs_: members are initialised in this order, and cs_ is built from
    // the session and state inside ts_.
    TestSession ts_;
    ConsoleSession cs_;
};

std::string StatusField(const std::vector<std::string>& screen) {
    // Columns 12-70 of row 24, between the two frame characters (3 bytes each).
    const std::string& row = screen[23];
    size_t start = row.find("│") + 3;
    return row.substr(start, row.rfind("│") - start);
}

// The refusal has to come before the console sets any terminal mode, so the caller's terminal
// stays as it was and the one line of text is the complete output.
TEST(ConsoleUnit, SingleLineEditionIsRefusedWithoutTouchingTheTerminal) {
    ConsoleUnit u(Edition(1, 0));
    RunConsole(u.Console());
    EXPECT_TRUE(u.Host().terminalModes.empty());
    EXPECT_EQ(u.Host().Output(), "The remote console cannot be used on VORN single line!\r");
}

TEST(ConsoleUnit, MessageGoesAfterFiveIdlePassesButTheShutdownMessageStays) {
    ConsoleUnit u;
    ShowStatusMessage(u.Console(), "                      Message Sent!                         ");
    // Four passes leave the message standing and the fifth, below, brings the normal text back;
    // checking both sides pins the count exactly.
    for (int pass = 1; pass <= 4; ++pass) ConsolePass(u.Console());
    EXPECT_EQ(StatusField(u.Screen()).substr(0, 35), "                      Message Sent!");
    ConsolePass(u.Console());
    EXPECT_EQ(StatusField(u.Screen()), "    KESTO - the sysop's toolkit for the VORN BBS host      ");

    // A caller still on line 2, so the shutdown stays pending.
    u.Test().memory().SetByte(u.Console().LineRecord(2) + linerecord::kState, 3);
    u.Console().state.shutdownPending = 1;
    RestoreStatusLine(u.Console());
    // Eight passes are more than the five that remove an ordinary message. The countdown is still
    // 0 at the end: the shutdown text is not on a timer.
    for (int pass = 1; pass <= 8; ++pass) ConsolePass(u.Console());
    EXPECT_EQ(StatusField(u.Screen()), "             System Shutting Down After Logoff!            ");
    EXPECT_EQ(u.Console().state.messageCountdown, 0);
}

TEST(ConsoleUnit, DateAndTimeTexts) {
    struct Row {
        uint16_t year;
        uint8_t month, day;
        const char* text;
    } rows[] = {
        {1991, 1, 1, " 1 Jan '91"},
        {2005, 12, 31, "31 Dec '05"},
        {2026, 7, 9, " 9 Jul '26"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The text fills the array exactly and leaves no room for a terminating zero, so the
        // string is built with its length. A day below 10 gets a blank in front, and 2005 keeps
        // its zero as '05.
        uint8_t text[10];
        FormatConsoleDate(text, r.year, r.month, r.day);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 10), r.text);
    }
    uint8_t time[8];
    FormatConsoleTime(time, 7, 5, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(time), 8), "07:05:00");
}

std::string Entered(const ConsoleState& st) {
    // The length decides what was entered; bytes left in the buffer behind it, such as those
    // removed by backspace, do not count.
    return std::string(reinterpret_cast<const char*>(st.inputBuffer), st.inputLength);
}

// Of the control row, \x01 is dropped while \x7f is kept as a character, so three characters
// remain. Its literals are split because \x7f followed directly by b would be read as one longer
// hex escape.
TEST(ConsoleUnit, TextEntryKeepsToItsLimit) {
    struct Row {
        const char* name;
        std::string keys;
        std::string entered;
    } rows[] = {
        {"a key past the limit is ignored", std::string(70, 'x') + "y\r", std::string(70, 'x')},
        {"backspace after three leaves two", "abc\b\r", "ab"},
        {"backspace on nothing", "\b\ba\r", "a"},
        {"controls are ignored",
         "a\x01\x7f"
         "b\r",
         "a\x7f"
         "b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConsoleUnit u;
        // The keys are queued first because StartInput handles the entry to its end before it
        // returns. In the first row 70 x fill the limit, the y is ignored and Enter still ends the
        // entry.
        u.Host().Type(r.keys, 10);
        StartInput(u.Console(), 18, 5, 70);
        EXPECT_EQ(Entered(u.Console().state), r.entered);
        EXPECT_EQ(u.Console().state.inputLimit, 0);
    }
}

// Two characters are left after the backspace when Esc arrives, so the zero length comes from Esc
// and not from an entry that was empty anyway.
TEST(ConsoleUnit, EscEmptiesTheEntry) {
    ConsoleUnit u;
    u.Host().Type("abc\b\x1b", 10);
    StartInput(u.Console(), 18, 5, 70);
    EXPECT_EQ(u.Console().state.inputLength, 0);
    EXPECT_EQ(u.Console().state.inputBuffer[0], 0);
}

// Line 3's performance panel after one sample: line 1 ran 1 s, line 3 ran
// 3 s of which 1 s was disk time, the host was idle 7 s, and line 3 gave
// four responses in 0.10 s.
class PerformancePanel : public ::testing::Test {
protected:
    void SetUp() override {
        ConsoleSession& s = u.Console();
        const HostLayout& L = s.Layout();
        InitStatistics(s);
        s.state.lineControlMode = 1;
        s.state.selectedLine = 3;
        ChoosePanel(s);
        // Times are in hundredths of a second and their tables hold 4 bytes per line; the response
        // counts and times below are words, 2 bytes per line.
        u.SetLineTableDword(L.idleTotal, 700);
        u.SetLineTableDword(static_cast<uint16_t>(L.busyTimes + 1 * 4), 100);
        u.SetLineTableDword(static_cast<uint16_t>(L.busyTimes + 3 * 4), 300);
        u.SetLineTableDword(static_cast<uint16_t>(L.diskTimes + 3 * 4), 100);
        u.Test().memory().SetWord(s.LineTable(static_cast<uint16_t>(L.respCounts + 3 * 2)), 4);
        u.Test().memory().SetWord(s.LineTable(static_cast<uint16_t>(L.respTimes + 3 * 2)), 10);
        u.Test().memory().SetDword(s.memory.Far(s.Header(header::kTickCounterPtr)), 98);
        SampleStatistics(s);
        ComputeFigures(s);
        DrawFigures(s);
    }
    ConsoleUnit u;
};

TEST_F(PerformancePanel, ShowsTheLineAndTheSystemTotals) {
    std::vector<std::string> screen = u.Screen();
    std::vector<std::string> expected = {
        "▄▄▄▄▄▄▄▄ Line   3 Performance ▄▄▄▄▄▄▄▄▄▄▄▄ Line   3 Total ▄▄▄ System Total ▄▄▄▄▄",
        "   CPU   ▬▬▬▬                     18%                            7.00 Idle Sec  ",
        "   Disk  ▬▬                        9%        2.00 CPU  Sec       3.00 CPU  Sec  ",
        "   Resp ▬                        3 ms        1.00 Disk Sec       1.00 Disk Sec  ",
        "   Turn                          0 ms    ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
        "   Thpt                          0 ms         Time Since Reset = 00:00:11       ",
        "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(17 + i));
        EXPECT_EQ(screen[16 + i], expected[i]);
    }
    SCOPED_TRACE("the top boxes");
    // The blanks in front are part of the search, so the figure cannot match as the tail of a
    // longer number.
    EXPECT_NE(screen[2].find("          64"), std::string::npos) << screen[2];  // idle
    EXPECT_NE(screen[3].find("          27"), std::string::npos) << screen[3];  // CPU
    EXPECT_NE(screen[4].find("           9"), std::string::npos) << screen[4];  // disk
}

TEST_F(PerformancePanel, FreezeHoldsTheFiguresAndResetClearsTheHostCounters) {
    ConsoleSession& s = u.Console();
    const HostLayout& L = s.Layout();
    ToggleFreeze(s);
    // Cleared after the toggle, so that anything the toggle itself draws does not count against
    // the empty output expected below.
    u.Host().ClearOutput();
    u.SetLineTableDword(L.idleTotal, 5000);
    ComputeFigures(s);
    DrawFigures(s);
    EXPECT_EQ(u.Host().Output(), "");
    ToggleFreeze(s);
    // Reset writes zeros into the host's own counters, not just the console's copy, and prevBusy
    // goes back to 0 along with them.
    ResetStatistics(s);
    EXPECT_EQ(u.LineTableDword(L.idleTotal), 0u);
    EXPECT_EQ(u.LineTableDword(static_cast<uint16_t>(L.busyTimes + 3 * 4)), 0u);
    EXPECT_EQ(u.LineTableDword(static_cast<uint16_t>(L.diskTimes + 3 * 4)), 0u);
    EXPECT_EQ(s.state.stats.prevBusy, 0u);
}

TEST_F(PerformancePanel, F9OutsideLineControlGoesBackToTheOverview) {
    // SetUp has already chosen the performance panel, so this is the second call: it leaves that
    // panel and does not go on to the memory panel.
    ChoosePanel(u.Console());
    EXPECT_EQ(u.Console().state.panelMode, static_cast<uint8_t>(PanelMode::Overview));
}

// The first call is used up by closing help and leaves the panel mode alone. The second finds help
// closed and moves from the overview to the memory panel.
TEST(ConsoleUnit, F9WithHelpShownOnlyClosesHelp) {
    ConsoleUnit u;
    u.Console().state.helpShown = 1;
    ChoosePanel(u.Console());
    EXPECT_EQ(u.Console().state.helpShown, 0);
    EXPECT_EQ(u.Console().state.panelMode, static_cast<uint8_t>(PanelMode::Overview));
    ChoosePanel(u.Console());
    EXPECT_EQ(u.Console().state.panelMode, static_cast<uint8_t>(PanelMode::Memory));
}

TEST(ConsoleUnit, QuantaListShowsTagsInHexAndDurationsInSeconds) {
    ConsoleUnit u;
    ConsoleSession& s = u.Console();
    const HostLayout& L = s.Layout();
    u.Test().memory().SetWord(s.LineTable(L.longQuantaOffset), 12345);
    u.Test().memory().SetWord(s.LineTable(L.longQuantaTags), 0x00AB);
    // Tags and durations are parallel tables of ten words, so entry 9, the last, is 18 bytes in.
    // It appears at the bottom right, row 22, while entry 0 is at the top left, row 18.
    u.Test().memory().SetWord(s.LineTable(static_cast<uint16_t>(L.longQuantaOffset + 9 * 2)), 51);
    u.Test().memory().SetWord(s.LineTable(static_cast<uint16_t>(L.longQuantaTags + 9 * 2)), 0x0315);
    DrawQuantaList(s);
    std::vector<std::string> screen = u.Screen();
    EXPECT_EQ(screen[17].substr(45, 13), "00AB - 123.45");
    EXPECT_EQ(screen[21].substr(62, 13), "0315 - 000.51");
    EXPECT_EQ(screen[18].substr(45, 13), "0000 - 000.00");
    u.Host().ClearOutput();
    DrawQuantaList(s);
    EXPECT_EQ(u.Host().Output(), "") << "unchanged quanta are not sent again";
}

TEST(ConsoleUnit, StripShowsLinesOneToSixtyFourOnly) {
    ConsoleUnit u(Edition(64, 80));
    ConsoleSession& s = u.Console();
    for (int i = 0; i < kConsoleLines; ++i)
        s.state.lineIndicators[i] = static_cast<uint8_t>(i < 64 ? 'a' + i % 26 : 'Z');
    DrawOverviewFigures(s);
    std::vector<std::string> screen = u.Screen();
    EXPECT_EQ(screen[22].substr(11, 16), "abcdefghijklmnop");
    // The fourth group begins at index 48, and 48 % 26 = 22 is w. Its offset is 11 + 3 * 17 = 62,
    // as 16 indicators and one frame column make up a group.
    EXPECT_EQ(screen[22].substr(62, 16), "wxyzabcdefghijkl");
    EXPECT_EQ(u.Host().Output().find('Z'), std::string::npos);
    u.Host().ClearOutput();
    s.state.lineIndicators[70] = 'Q';
    DrawOverviewFigures(s);
    EXPECT_EQ(u.Host().Output().find("\x1b[23;12H"), std::string::npos) << "a line above 64 does not resend the strip";
}

}  // namespace
}  // namespace kesto::testing
