// Line control on a scripted host: the console selects a line and writes its
// requests, the host ends, downs and raises the lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "console/console_parts.h"
#include "console/screen_expect.h"
#include "frame/line_record.h"
#include "platform/host/line_status.h"

namespace kesto::testing {
namespace {

uint8_t RecordByte(ConsoleHost& h, uint8_t line, int offset) {
    return h.Memory().Byte(h.Scripted().Host().Map().LineRecord(line) + static_cast<uint16_t>(offset));
}

// Reads the line table at the moment of the call, so after Run it gives the state the line ended
// in.
host::LineState StateOf(ConsoleHost& h, uint8_t line) {
    return host::LineStatus(h.Memory(), h.Scripted().Host().Map()).State(line);
}

TEST(LineControl, SelectionMovesInsideTheShownGroup) {
    struct Row {
        const char* name;
        uint8_t selected, first, last, highest;
        SelectionMove move;
        uint8_t expected;
    } rows[] = {
        {"Up at the top of the odd column wraps to its bottom", 1, 1, 6, 6, SelectionMove::Up, 5},
        {"Up at the top of the even column wraps to its bottom", 2, 1, 6, 6, SelectionMove::Up, 6},
        {"Up wraps to last - 1 when last is of the other column", 2, 1, 5, 5, SelectionMove::Up, 4},
        {"Up inside the column", 5, 1, 6, 6, SelectionMove::Up, 3},
        {"Down at the bottom wraps to the top", 5, 1, 6, 6, SelectionMove::Down, 1},
        {"Down on the even column wraps to first + 1", 6, 1, 6, 6, SelectionMove::Down, 2},
        {"Down inside the column", 17, 17, 32, 40, SelectionMove::Down, 19},
        {"Right at the highest line stays", 6, 1, 6, 6, SelectionMove::Right, 6},
        {"Right at the end of the group stays", 32, 17, 32, 40, SelectionMove::Right, 32},
        {"Right", 3, 1, 6, 6, SelectionMove::Right, 4},
        {"Left at first stays", 1, 1, 6, 6, SelectionMove::Left, 1},
        {"Left", 18, 17, 32, 40, SelectionMove::Left, 17},
        {"Home", 12, 1, 16, 20, SelectionMove::Home, 1},
        {"End", 3, 1, 16, 20, SelectionMove::End, 16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MovedSelection(r.selected, r.first, r.last, r.highest, r.move), r.expected);
    }
}

TEST(LineControlScreen, HelpPanelAndTheSelectedLine) {
    ConsoleHost h(6);
    h.Type(std::string(kKeyF2) + kKeyDown, 120);
    h.Scripted().DropAt(1, 200);
    h.Run();
    Picture screen = h.Screen();
    ExpectRows(screen, 17,
               {
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄ Help ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
                   "     K: Kill Selected Line NOW                   A: Auto-monitor selected line  ",
                   "     D: Down Selected Line at Logoff            F9: Perfmon On Selected Line    ",
                   "     U: Bring Selected Line Back Up          Enter: Monitor Selected Line       ",
                   "                                                                                ",
                   "   Esc: Exit Line Control Mode              Arrows: Select Line to Control      ",
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
               });
}

TEST(LineControl, KillEndsTheCallAndTheLineIsIdle) {
    ConsoleHost h(6);
    h.SetLine(5, 5, 1, "JOE CALLER", "MAIN", 21, 6);
    h.SetLine(6, 3, 1, "ANN OTHER", "MAIN", 0, 6);
    h.Scripted().RunModule(5, "C:\\/S");
    h.Type(std::string(kKeyF2) + kKeyDown + kKeyDown + "K", 120);
    h.Scripted().DropAt(1, 400);
    h.Run();
    EXPECT_TRUE(h.Scripted().Aborted(5));
    EXPECT_EQ(StateOf(h, 5), host::LineState::Idle);
    // A zero control byte means the request has been used up; left standing, it would still apply
    // to the line's next call.
    EXPECT_EQ(RecordByte(h, 5, linerecord::kLineControl), 0);
    Picture screen = h.Screen();
    EXPECT_EQ(StatusMessage(screen), "Line 05 KILLED!");
    // The other caller's cell is as it was.
    ExpectRows(screen, 10, {"  5  Idle                                 6  ANN OTHER          9600 MAIN       "});
}

TEST(LineControl, TheOwnLineIsNotKilled) {
    ConsoleHost h(6);
    h.Type(std::string(kKeyF2) + kKeyF3, 120);
    h.Scripted().DropAt(1, 200);
    h.Run();
    EXPECT_EQ(StatusMessage(h.Screen()), "You cannot kill your own line!");
    EXPECT_EQ(RecordByte(h, 1, linerecord::kLineControl), 0);
}

TEST(LineControl, DownAtLogoffThenUp) {
    ConsoleHost h(6);
    h.SetLine(3, 5, 1, "ANN CALLER", "MAIN", 21, 6);
    h.Scripted().RunModule(3, "C:\\/S");
    // The caller leaves at tick 400, well after the D at 120, so the request has to wait in the
    // record. That the line was not aborted shows the caller was allowed to finish.
    h.Scripted().Type(3, "exit\r", 400);
    // D while the caller is on; the line goes down once the caller has gone.
    h.Type(std::string(kKeyF2) + kKeyDown + "D", 120);
    h.Scripted().DropAt(1, 700);
    h.Run();
    EXPECT_FALSE(h.Scripted().Aborted(3));
    EXPECT_EQ(StateOf(h, 3), host::LineState::Down);
    ExpectRows(h.Screen(), 9, {"  3  - Down -                             4  Idle                               "});

    // D on the down line leaves it; U brings it back.
    ConsoleHost up(6);
    up.SetLine(3, 0);
    up.Type(std::string(kKeyF2) + kKeyDown + "D", 120);
    up.Type(std::string(kKeyF2) + kKeyF5, 300);
    up.Scripted().DropAt(1, 500);
    up.Run();
    EXPECT_EQ(StateOf(up, 3), host::LineState::Idle);
    EXPECT_EQ(RecordByte(up, 3, linerecord::kLineControl), 0);
    EXPECT_EQ(StatusMessage(up.Screen()), "Line 03 Marked UP");
}

}  // namespace
}  // namespace kesto::testing
