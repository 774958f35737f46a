// The host's idle time-out and the console: a sysop who only looks at the
// console's live screen, or watches a line, is not hung up; at a prompt he is.
#include <gtest/gtest.h>

#include <string>

#include "console/console_fixture.h"
#include "console/screen_expect.h"

namespace kesto::testing {
namespace {

TEST(ConsoleIdle, OnlyAWaitForAKeyCountsTowardsTheIdleTimeOut) {
    struct Row {
        const char* name;
        const char* optData;
        std::string keys;  // at tick 120
        bool hungUp;
    } rows[] = {
        {"the console's live screen", "/C", "", false},
        {"watching a line", "/C", std::string(kKeyF2) + kKeyDown + kKeyDown + "\r", false},
        {"the shell's prompt", "C:\\/S", "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConsoleHost h(6);
        h.SetLine(5, 5, 1, "JOE CALLER", "MAIN", 21, 6);
        h.Scripted().RunModule(5, "C:\\/S");
        host::Host& host = h.Scripted().Host();
        if (!r.keys.empty()) h.Type(r.keys, 120);
        h.Scripted().DropAt(1, 4000);
        h.Scripted().StartLine(1, [&host, &r](host::LineServices& line) {
            // Ten seconds, as the front end sets it at logon.
            line.Line().idleTimeoutTicks = 1000;
            host.RunModule(line, r.optData);
        });
        h.Scripted().Run();
        EXPECT_EQ(h.Output().find("this line hangs up soon") != std::string::npos, r.hungUp);
        EXPECT_EQ(h.Output().find("No key pressed; the line hangs up.") != std::string::npos, r.hungUp);
    }
}

}  // namespace
}  // namespace kesto::testing
