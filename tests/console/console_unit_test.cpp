// The console's parts on a single-line fake host, for what the keys of this
// build cannot reach: messages, the text entry, the performance panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_parts.h"
#include "console/vterm_screen.h"
#include "module/host_info_import.h"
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
        : ts_(settings, 1), cs_{{ts_.moduleSession()}, ts_.state().console, false} {
        ImportHostInfo(ts_.moduleSession());
        std::memset(&cs_.state, 0, sizeof cs_.state);
        std::memset(cs_.state.cellCache, 0xFF, sizeof cs_.state.cellCache);
        std::memset(cs_.state.lineIndicators, 0xFA, sizeof cs_.state.lineIndicators);
    }
    ConsoleSession& Console() { return cs_; }
    FakeHost& Host() { return ts_.host(); }
    TestSession& Test() { return ts_; }
    std::vector<std::string> Screen() {
        VtermScreen screen;
        screen.Feed(ts_.host().Output());
        return screen.Rows();
    }
    void SetLineTableDword(uint16_t offset, uint32_t value) {
        ts_.memory().SetDword(FarPtr{offset, cs_.Layout().lineTableSegment}, value);
    }
    uint32_t LineTableDword(uint16_t offset) {
        return ts_.memory().Dword(FarPtr{offset, cs_.Layout().lineTableSegment});
    }

private:
    TestSession ts_;
    ConsoleSession cs_;
};

std::string StatusField(const std::vector<std::string>& screen) {
    // Columns 12-70 of row 24, between the two frame characters (3 bytes each).
    const std::string& row = screen[23];
    size_t start = row.find("│") + 3;
    return row.substr(start, row.rfind("│") - start);
}

TEST(ConsoleUnit, SingleLineEditionIsRefusedWithoutTouchingTheTerminal) {
    ConsoleUnit u(Edition(1, 0));
    RunConsole(u.Console());
    EXPECT_TRUE(u.Host().terminalModes.empty());
    EXPECT_EQ(u.Host().Output(), "The remote console cannot be used on VORN single line!\r");
}

TEST(ConsoleUnit, MessageGoesAfterFiveIdlePassesButTheShutdownMessageStays) {
    ConsoleUnit u;
    ShowStatusMessage(u.Console(), "                      Message Sent!                         ");
    for (int pass = 1; pass <= 4; ++pass) ConsolePass(u.Console());
    EXPECT_EQ(StatusField(u.Screen()).substr(0, 35), "                      Message Sent!");
    ConsolePass(u.Console());
    EXPECT_EQ(StatusField(u.Screen()), "    KESTO - the sysop's toolkit for the VORN BBS host      ");

    u.Console().state.shutdownPending = 1;
    RestoreStatusLine(u.Console());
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
        uint8_t text[10];
        FormatConsoleDate(text, r.year, r.month, r.day);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 10), r.text);
    }
    uint8_t time[8];
    FormatConsoleTime(time, 7, 5, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(time), 8), "07:05:00");
}

std::string Entered(const ConsoleState& st) {
    return std::string(reinterpret_cast<const char*>(st.inputBuffer), st.inputLength);
}

TEST(ConsoleUnit, TextEntryKeepsToItsLimit) {
    struct Row {
        const char* name;
        std::string keys;
        std::string entered;
    } rows[] = {
        {"a key past the limit is ignored", std::string(70, 'x') + "y\r", std::string(70, 'x')},
        {"backspace after three leaves two", "abc\b\r", "ab"},
        {"backspace on nothing", "\b\ba\r", "a"},
        {"controls are ignored", "a\x01\x7f""b\r", "a\x7f""b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConsoleUnit u;
        u.Host().Type(r.keys, 10);
        StartInput(u.Console(), 18, 5, 70);
        EXPECT_EQ(Entered(u.Console().state), r.entered);
        EXPECT_EQ(u.Console().state.inputLimit, 0);
    }
}

TEST(ConsoleUnit, EscEmptiesTheEntry) {
    ConsoleUnit u;
    u.Host().Type("abc\b\x1b", 10);
    StartInput(u.Console(), 18, 5, 70);
    EXPECT_EQ(u.Console().state.inputLength, 0);
    EXPECT_EQ(u.Console().state.inputBuffer[0], 0);
}

}  // namespace
}  // namespace kesto::testing
