// Watching a line from the console on a scripted host: every refusal, the
// watched line's output on the console's terminal, keys passed into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "console/screen_expect.h"
#include "frame/line_record.h"

namespace kesto::testing {
namespace {

FarPtr Record(ConsoleHost& h, uint8_t line) { return h.Scripted().Host().Map().LineRecord(line); }

// Sets bit 0x20 and keeps the other flag bits, which is why the byte is read before it is written.
void AllowKeys(ConsoleHost& h, uint8_t line) {
    FarPtr flags = Record(h, line) + static_cast<uint16_t>(linerecord::kFlags);
    h.Memory().SetByte(flags, static_cast<uint8_t>(h.Memory().Byte(flags) | 0x20));
}

TEST(ConsoleMonitor, EachRefusalHasItsReason) {
    struct Row {
        const char* name;
        std::string select;  // keys after F2 that select the line
        const char* status;
        bool modeStays;
    } rows[] = {
        {"the own line", "", "You cannot monitor your own line!", false},
        {"an idle line", kKeyRight, "Line is not logged on - Cannot Monitor!", true},
        {"a line without a port", std::string(kKeyDown) + kKeyRight, "Line has no port - Cannot Monitor!", true},
        {"a line watching another", std::string(kKeyDown) + kKeyDown,
         "Line is currently monitoring another - Cannot Monitor!", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConsoleHost h(8);
        h.SetLine(4, 3, 0, "NO PORT", "MAIN", 0, 6);
        h.SetLine(5, 3, 1, "WATCHER", "MAIN", 0, 6);
        h.Memory().SetByte(Record(h, 7) + linerecord::kMonitoredBy, 0x80 | 5);
        h.Type(std::string(kKeyF2) + r.select + "\r", 120);
        h.Scripted().DropAt(1, 200);
        h.Run();
        Picture screen = h.Screen();
        EXPECT_EQ(StatusMessage(screen), r.status);
        // The help panel is the line-control mode's.
        EXPECT_EQ(screen[17].find("K: Kill Selected Line NOW") != std::string::npos, r.modeStays);
    }
}

TEST(ConsoleMonitor, OldLayoutsRefuseEnterAndA) {
    struct Row {
        const char* name;
        uint8_t editionLines;
        const char* key;
    } rows[] = {
        {"layout 0, Enter", 16, "\r"},
        {"layout 0, A", 16, "A"},
        {"layout 1, Enter", 64, "\r"},
        {"layout 1, A", 64, "A"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConsoleHost h(6, r.editionLines, 1, 0xC1);
        h.SetLine(2, 5, 1, "JOE CALLER", "MAIN", 21, 6);
        h.Type(std::string(kKeyF2) + kKeyRight + r.key, 120);
        h.Scripted().DropAt(1, 200);
        h.Run();
        Picture screen = h.Screen();
        EXPECT_EQ(StatusMessage(screen), "Monitoring Not Available in VORN 2.2!");
        EXPECT_EQ(screen[17].find("K: Kill Selected Line NOW"), std::string::npos) << "line control mode ends";
        EXPECT_EQ(screen[7].substr(40, 5), "  2  ") << "no auto-monitor marker";
        EXPECT_EQ(h.Memory().Byte(h.Scripted().Host().Map().LineRecord(2) + linerecord::kMonitoredBy), 0);
    }
}

TEST(ConsoleMonitor, AutoMonitorTwiceClearsTheMarker) {
    ConsoleHost h(6);
    h.Type(std::string(kKeyF2) + kKeyRight + "A", 120);
    ConsoleHost twice(6);
    twice.Type(std::string(kKeyF2) + kKeyRight + "A" + kKeyF2 + "A", 120);
    for (ConsoleHost* c : {&h, &twice}) {
        c->Scripted().DropAt(1, 200);
        c->Run();
    }
    EXPECT_EQ(h.Screen()[7].substr(40, 7), "  2 *Id");
    EXPECT_EQ(twice.Screen()[7].substr(40, 7), "  2  Id");
}

// The console on line 1 watches the shell on line 5 and types DIR into it.
struct Watched {
    std::string console, line5;
    uint8_t monitoredByDuring = 0, monitoredByAfter = 0;
};

Watched WatchAndType(bool keysAllowed) {
    ConsoleHost h(6);
    h.SetLine(5, 5, 1, "JOE CALLER", "MAIN", 21, 6);
    if (keysAllowed) AllowKeys(h, 5);
    h.Scripted().RunModule(5, "C:\\/S");
    h.Type(std::string(kKeyF2) + kKeyDown + kKeyDown + "\r", 120);
    h.Type("DIR\r", 300);
    h.Type(kKeyF2, 500);
    Watched w;
    h.Scripted().Host().GetScheduler().At(400, [&] { w.monitoredByDuring = h.Memory().Byte(Record(h, 5) + 0x48); });
    h.Scripted().DropAt(1, 700);
    h.Run();
    w.console = h.Output();
    w.line5 = h.Scripted().Screen(5);
    w.monitoredByAfter = h.Memory().Byte(Record(h, 5) + linerecord::kMonitoredBy);
    return w;
}

TEST(ConsoleMonitor, KeysReachTheWatchedLineOnlyWhenItAllowsThem) {
    Watched allowed = WatchAndType(true);
    EXPECT_EQ(allowed.monitoredByDuring, 0x81);
    EXPECT_EQ(allowed.monitoredByAfter, 0);
    size_t dir = allowed.line5.find("Directory of");
    ASSERT_NE(dir, std::string::npos);
    // The console's terminal got the same listing.
    EXPECT_NE(allowed.console.find("Directory of"), std::string::npos);

    // The same keys at the same ticks, with only the flag bit left as SetLine made it, so a
    // missing listing can be put down to that bit.
    Watched dropped = WatchAndType(false);
    EXPECT_EQ(dropped.line5.find("Directory of"), std::string::npos);
}

}  // namespace
}  // namespace kesto::testing
