// The host functions that show text: they hold it on the screen with a wait
// for a key, so that a caller who redraws on return (DOVORN's banner, the
// editor's text) does not wipe it unread.
#include "platform/host/host_functions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/caller_record.h"
#include "support/scripted_host.h"

namespace kesto {
namespace {

// Each row types exactly the keys the function should use. A wait too many finds no key and leaves
// returned false; a wait too few leaves a key over in keysLeft.
TEST(HostFunctions, ShownTextStaysUntilAKeyOnceAndNeverTwice) {
    struct Row {
        const char* name;
        uint16_t function;
        const char* parameter;
        const char* keys;
        const char* screenEnd;
    };
    // With two lines to a page T2.TXT fits, so its single k answers the closing wait. T3.TXT stops
    // after "two": y goes on to "three" and k answers the wait at the end, while n returns at
    // once. The blanks between two returns wipe the prompt from the screen.
    const Row rows[] = {
        {"a file of one page has no -more- before the wait", 1, "T2.TXT", "k",
         "one\rtwo\r\r- Press Any Key -\r                 \r"},
        {"a longer file pages, then waits at its end", 1, "T3.TXT", "yk",
         "two\r-more- \r       \rthree\r\r- Press Any Key -\r                 \r"},
        {"stopping at -more- returns without another wait", 1, "T3.TXT", "n", "two\r-more- \r       \r"},
        {"a missing file is said so, then the wait", 1, "NONE.TXT", "k",
         "NONE.TXT is not available.\r\r- Press Any Key -\r                 \r"},
        {"who is on ends with the wait", 50, "/0", "k", "(down)\r\r- Press Any Key -\r                 \r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ScriptedHost h;
        const std::filesystem::path text = h.DataDir().Path() / "text";
        std::filesystem::create_directories(text);
        std::ofstream(text / "T2.TXT") << "one\r\ntwo\r\n";
        std::ofstream(text / "T3.TXT") << "one\r\ntwo\r\nthree\r\n";
        // Two lines to a page.
        h.Host().Memory().SetByte(h.Host().Map().CallerRecord(1) + caller::kMore, 2);
        h.Type(1, row.keys);
        bool returned = false;
        size_t keysLeft = 0;
        h.StartLine(1, [&](host::LineServices& line) {
            host::HostFunctions functions(h.DataDir().Path());
            EXPECT_TRUE(functions.Run(line, row.function, row.parameter));
            returned = true;
            // Counted inside the session, right after the function returns.
            keysLeft = line.Line().keys.size();
        });
        h.Run();
        EXPECT_TRUE(returned);
        EXPECT_EQ(keysLeft, 0u);
        const std::string screen = h.Screen(1);
        const std::string end = row.screenEnd;
        // Compares only the tail of the screen. The min keeps the start from wrapping below zero
        // when the screen is shorter than the expected end; the whole screen is compared then.
        EXPECT_EQ(screen.substr(screen.size() - std::min(screen.size(), end.size())), end) << screen;
    }
}

}  // namespace
}  // namespace kesto
