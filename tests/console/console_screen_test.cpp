/*
 * Compares what the console draws with pictures of the screen, and for two passes with the exact
 * bytes sent. A test sets up lines and schedules keys, ConsoleAt then runs the host until the
 * caller drops and returns the masked screen, and ExpectRows checks a stretch of its rows. Setup
 * has to come before ConsoleAt, because the run is over when it returns. The byte tests instead
 * subtract the output of a shorter run from that of a longer one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "frame/line_record.h"

namespace kesto::testing {
namespace {

using Picture = std::vector<std::string>;

// firstRow counts from 1, as the terminal does. Rows beyond the expected picture are not looked
// at, so a test can check one panel alone.
void ExpectRows(const Picture& screen, int firstRow, const Picture& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(firstRow + static_cast<int>(i)));
        // at() throws when the picture reaches below the screen, where plain indexing would read
        // past the vector.
        EXPECT_EQ(screen.at(static_cast<size_t>(firstRow - 1) + i), expected[i]);
    }
}

// The console on line 1 of a 16-line edition with ten lines, started from
// OPTDATA, until the caller drops at the given tick.
Picture ConsoleAt(ConsoleHost& h, uint64_t dropTick) {
    // The drop is what ends the run, so it has to be scheduled before Run.
    h.Scripted().DropAt(1, dropTick);
    h.Run();
    return h.Screen();
}

TEST(ConsoleScreen, FrameOnAnEightyByTwentyFourScreen) {
    ConsoleHost h;
    Picture screen = ConsoleAt(h, 150);
    ExpectRows(screen, 1,
               {R"( VORN 2.3M-16           KESTO Console Monitor Version 1.21              VORN/16 )",
                R"(▄▄▄▄▄▄▄▄▄▄ System Loading ▄▄▄▄▄▄▄▄▄▄▄▄▄  ▄▄▄▄▄▄▄▄▄▄▄ System Response ▄▄▄▄▄▄▄▄▄▄▄)",
                R"(   Idle  ▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬   100%      Resp                          0 ms   )",
                R"(   CPU                             0%      Turn                          0 ms   )",
                R"(   Disk                            0%      Thpt                          0 ms   )",
                R"(▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄)",
                R"(  #  Caller/Status       Bps Menu Func    #  Caller/Status       Bps Menu Func  )",
                R"(  1  SYSOP              9600 MAIN RmCon   2  Idle                               )",
                R"(  3  Idle                                 4  Idle                               )",
                R"(  5  Idle                                 6  Idle                               )",
                R"(  7  Idle                                 8  Idle                               )",
                R"(  9  Idle                                10  Idle                               )",
                R"( 11  · · ·                               12  · · ·                              )",
                R"( 13  · · ·                               14  · · ·                              )",
                R"( 15  · · ·                               16  · · ·                              )",
                R"(▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄)",
                R"(▄▄▄▄▄▄▄▄▄ Message Statistics ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ Sysop Statistics ▄▄▄▄▄▄▄▄)",
                R"(  Total # msgs in System:     0    ##########    SYSOP last on:          never  )",
                R"(  Number of Last Message:     0                  Last msg read by SYSOP:     0  )",
                R"(  Number of Deleted Msgs:     0     ########     # msgs left since then:     0  )",
                R"(  Number of next call         1                  Calls since that Logon:     0  )",
                R"(▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄)",
                R"( Overview │☺■■■■■■■■■······│················│················│················│ )",
                R"( Esc=Exit │    KESTO - the sysop's toolkit for the VORN BBS host      │ F1=Help )"});
    TerminalScreen colours;
    colours.Feed(h.Output());
    // Row 1 column 1 is cell (0, 0).
    EXPECT_EQ(colours.Background(0, 0), 1);   // red
    EXPECT_EQ(colours.Background(0, 29), 6);  // cyan
    EXPECT_EQ(colours.Background(7, 9), 4);   // the grid on blue
}

// Goes through states 0 to 9. State 1 reads Idle with a port but No Task without one, and the
// state 4 caller on port 0 gets Ghst in place of a speed. Lines left alone, 14 to 16, stay Idle
// from the fixture.
TEST(ConsoleScreen, GridShowsEveryLineState) {
    ConsoleHost h(16);
    h.SetLine(2, 0);
    h.SetLine(3, 1, 0);  // no port: no task
    h.SetLine(4, 1);
    h.SetLine(5, 2, 1, "", "", 0, 4);
    // The name has 21 letters and the grid shows 17, so the picture ends it at Q.
    h.SetLine(6, 3, 1, "ABCDEFGHIJKLMNOPQRSTU", "FILE", 54, 11);
    h.SetLine(7, 4, 0, "GHOST CALLER", "MSGS", 55, 6);
    h.SetLine(8, 5, 1, "Mary Smith", "MAIN", 17, 12);
    h.SetLine(9, 6);
    h.SetLine(10, 7);
    h.SetLine(11, 8);
    h.SetLine(12, 9, 1, "", "", 0, 5);
    h.SetLine(13, 3, 1, "Ann", "", 200, 1);
    ExpectRows(ConsoleAt(h, 150), 7,
               {
                   "  #  Caller/Status       Bps Menu Func    #  Caller/Status       Bps Menu Func  ",
                   "  1  SYSOP              9600 MAIN RmCon   2  - Down -                           ",
                   "  3  No Task                              4  Idle                               ",
                   "  5  Logging On         2400              6  ABCDEFGHIJKLMNOPQ   57k FILE IgOff ",
                   "  7  GHOST CALLER       Ghst MSGS UD 55   8  Mary Smith         115k MAIN UD017 ",
                   "  9  -Resetting Line-                    10  ! Retrying Modem                   ",
                   " 11  No Modem Response                   12  -Integrated Mail-  4800            ",
                   " 13  Ann                 300      UD200  14  Idle                               ",
                   " 15  Idle                                16  Idle                               ",
               });
}

// Highest line is 4 here. In the first group the lines above it keep their numbers and only the
// text turns to dots; in the next group the numbers are dots as well.
TEST(ConsoleScreen, GroupsBeyondTheHighestLineShowDots) {
    ConsoleHost h(4);
    h.Type("\x03", 120);  // Ctrl-C: the next group
    Picture screen = ConsoleAt(h, 300);
    ExpectRows(screen, 8,
               {
                   " ··  · · ·                               ··  · · ·                              ",
                   " ··  · · ·                               ··  · · ·                              ",
               });
    // A second host is needed because the first has already finished its run, with the other group
    // on show.
    ConsoleHost first(4);
    ExpectRows(ConsoleAt(first, 150), 9,
               {
                   "  3  Idle                                 4  Idle                               ",
                   "  5  · · ·                                6  · · ·                              ",
               });
}

TEST(ConsoleScreen, GroupChangeStopsAtBothEnds) {
    ConsoleHost back(4);
    back.Type("\x12", 120);  // Ctrl-R at group 0
    ExpectRows(ConsoleAt(back, 300), 8,
               {"  1  SYSOP              9600 MAIN RmCon   2  Idle                               "});
    ConsoleHost forward(4);
    // From group 0 five presses reach the sixth group, and the two left over must change nothing.
    forward.Type("\x03\x03\x03\x03\x03\x03\x03", 120);  // past the last of six groups
    ExpectRows(ConsoleAt(forward, 300), 8,
               {" ··  · · ·                               ··  · · ·                              "});
}

// Help takes the place of the panel in rows 17 to 23. The key comes at 120 and the drop at 300,
// which leaves the console passes in which to draw it.
TEST(ConsoleScreen, HelpPanel) {
    ConsoleHost h;
    h.Type("\x1bOP", 120);  // F1
    ExpectRows(ConsoleAt(h, 300), 17,
               {
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ Help ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
                   "     Esc: Exit Remote Console                         F7: Freeze Perf Display   ",
                   "      F2: Set Line Control Mode     PgUp/PgDn         F8: Reset Perfmon Stats   ",
                   "      F3: Shutdown Functions       Select Line        F9: Show Memory Usage     ",
                   "  Alt-F3: Immediate Shutdown      Display Group      F10: Debug Dump to Disk    ",
                   "      F4: Send Msg to Line(s)                     Ctrl-B: Repaint Screen        ",
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
               });
}

// What the console sent during its fourth pass (ticks 297 to 396): the
// output of a run that ends in it, less that of a run ending before it.
std::string FourthPass(const std::function<void(ConsoleHost&)>& setup) {
    ConsoleHost shorter, longer;
    // Both hosts get the same setup, so their output can differ only after the shorter run's drop
    // at 250.
    setup(shorter);
    setup(longer);
    ConsoleAt(shorter, 250);
    ConsoleAt(longer, 349);
    std::string a = shorter.Output(), b = longer.Output();
    // The subtraction holds only if the shorter output is an exact prefix of the longer one;
    // otherwise substr would cut at a meaningless place.
    EXPECT_EQ(b.compare(0, a.size(), a), 0);
    return b.substr(a.size());
}

// The pass's bytes without the time of day, which follows the machine's clock.
std::string WithoutTime(std::string bytes) {
    size_t at = bytes.find("\x1b[20;37H\x1b[0;1m");
    // 8 bytes move the cursor to row 20, column 37, 6 set the colour and 8 are the time as
    // hh:mm:ss, 22 in all. A pass in which the time was not sent comes back unchanged.
    if (at != std::string::npos) bytes.erase(at, 8 + 6 + 8);
    return bytes;
}

// The time costs 22 bytes, within the limit of 40. Once it is taken out nothing may be left, so a
// pass that redraws an unchanged cell fails.
TEST(ConsoleBytes, IdlePassSendsOnlyTheChangedTime) {
    std::string pass = FourthPass([](ConsoleHost&) {});
    EXPECT_LT(pass.size(), 40u);
    EXPECT_EQ(WithoutTime(pass), "");
}

TEST(ConsoleBytes, CallerLoggingOnChangesExactlyThatCell) {
    std::string pass = FourthPass([](ConsoleHost& h) {
        // Tick 260 is after the shorter run's drop at 250 and before the fourth pass begins at
        // 297, so the change falls wholly into the bytes that are compared.
        h.Scripted().Host().GetScheduler().At(260, [&h] { h.SetLine(3, 3, 1, "JOHN DOE", "MAIN", 6, 6); });
    });
    EXPECT_EQ(WithoutTime(pass),
              "\x1b[0;1;44m\x1b[9;5H JOHN DOE         \x1b[2C\x1b[0;37;44m9600\x1b[C\x1b[1mMAIN\x1b[CRdmsg"
              "\x1b[23;12H\x1b[0;30;47m\x01\xfe\x01\xfe\xfe\xfe\xfe\xfe\xfe\xfe\xfa\xfa\xfa\xfa\xfa\xfa"
              "\x1b[C\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa"
              "\x1b[C\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa"
              "\x1b[C\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xfa");
}

// The byte figures follow the host's memory plan; the picture shows each
// number, with the blanks before it, as one '#'.
std::string MaskNumbers(const std::string& row, size_t from, size_t to) {
    // from and to are byte offsets. Only the middle is changed, so the quanta at the right keep
    // their digits. The blanks go with the number, so a masked row is shorter than the screen:
    // "Mem:  1234 bytes" becomes "Mem:# bytes".
    std::string head = row.substr(0, from), middle = row.substr(from, to - from), tail = row.substr(to);
    return head + std::regex_replace(middle, std::regex(" *[0-9]+"), "#") + tail;
}

TEST(ConsoleScreen, MemoryPanel) {
    ConsoleHost h;
    host::Host& host = h.Scripted().Host();
    const host::HostInfoPlan& plan = host.Map().Plan();
    for (int n = 0; n <= 10; ++n) {
        // User data in conventional memory for lines 0 to 5, in expanded
        // memory from line 6; every line's module data in conventional memory.
        host.Memory().SetWord(host.Map().LineRecord(n) + linerecord::kUserDataWord, n <= 5 ? 0x2000 : 0);
        host.Memory().SetWord(
            host.Map().LineTable(static_cast<uint16_t>(plan.lineUdataWordBase + n * plan.lineRecordSize)), 0x3000);
    }
    // Durations are in hundredths of a second, so 12345 reads 123.45. The tag is printed in hex,
    // and the nine entries left at zero still appear.
    h.Scripted().Host().Memory().SetWord(host.Map().LineTable(plan.statistics.longQuanta), 12345);
    h.Scripted().Host().Memory().SetWord(host.Map().LineTable(plan.statistics.longQuantaTags), 0x00AB);
    h.Type("\x1bOp", 120);  // F9
    Picture screen = ConsoleAt(h, 300);
    // Row 22 is left out on purpose: its line ranges come from the words set above and must match
    // exactly.
    for (int r = 18; r <= 21; ++r)
        screen[static_cast<size_t>(r - 1)] = MaskNumbers(screen[static_cast<size_t>(r - 1)], 12, 37);
    ExpectRows(screen, 17,
               {
                   "▄▄▄▄▄▄▄▄▄ VORN Memory Usage ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ 10 Longest Quanta > 500ms ▄▄▄▄▄",
                   "      VORN Base Mem:# bytes           00AB - 123.45    0000 - 000.00     ",
                   "      Msg Index Tbl:# bytes           0000 - 000.00    0000 - 000.00     ",
                   "   User Mem:# bytes, EMS#k        0000 - 000.00    0000 - 000.00     ",
                   "   OM UDATA:# bytes, EMS#k        0000 - 000.00    0000 - 000.00     ",
                   "    Line   6-10 UD=EMS,  0- 0 OM=EMS         0000 - 000.00    0000 - 000.00     ",
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
               });
}

// The line has real values as well, so a text that failed to replace its value would show. The
// menu text OVR clears the rest of MAIN, whereas the speed text is laid over the old digits: 28 on
// 9600 gives 2800.
TEST(ConsoleScreen, OverrideTextsReplaceTheCallersValues) {
    ConsoleHost h(4);
    h.SetLine(2, 3, 1, "REAL NAME", "MAIN", 6, 6);
    host::Host& host = h.Scripted().Host();
    const host::HostInfoPlan& plan = host.Map().Plan();
    auto put = [&](uint16_t offset, std::string_view text) {
        // Writes one byte more than the view holds, to take the terminating zero along. That works
        // for string literals; a view into the middle of a string would send its next character
        // instead.
        host.Memory().Write(host.Map().ContextField(2, offset),
                            {reinterpret_cast<const uint8_t*>(text.data()), text.size() + 1});
    };
    put(plan.overrideText, "SHOWN NAME");
    put(static_cast<uint16_t>(plan.overrideText + 0x15), "28");  // shorter: the rest of "9600" stays
    put(static_cast<uint16_t>(plan.overrideText + 0x1D), "OVR");
    put(static_cast<uint16_t>(plan.overrideText + 0x25), "XFER");
    // The four flag bytes follow one another and are set together, so a single picture covers the
    // name, speed, menu and function texts.
    for (uint16_t flag = 0; flag < 4; ++flag)
        host.Memory().SetByte(host.Map().ContextField(2, static_cast<uint16_t>(plan.overrideFlags + flag)), 1);
    ExpectRows(ConsoleAt(h, 150), 8,
               {"  1  SYSOP              9600 MAIN RmCon   2  SHOWN NAME         2800 OVR  XFER  "});
}

}  // namespace
}  // namespace kesto::testing
