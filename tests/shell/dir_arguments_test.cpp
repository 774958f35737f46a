// DIR's command line split as text, without a session.
#include <gtest/gtest.h>

#include <string_view>

#include "shell/commands/dir_arguments.h"

namespace kesto::testing {
namespace {

// Feeds whole DIR lines to the argument parser and checks the path and the two switches it
// returns. No session is needed, because the parser works on the text alone. The rows fix the
// order it follows: the path comes first, then switches, and a second word or a comma ends the
// reading.
TEST(DirArgumentsTest, SplitsTheLine) {
    struct Row {
        const char* name;
        // Path and line are views on string literals, so they stay valid for the whole test.
        std::string_view line;
        std::string_view path;
        bool wide;
        bool pause;
    };
    const Row rows[] = {
        {"nothing: all files", "DIR", "*", false, false},
        {"a path", "DIR c:\\bbs", "c:\\bbs", false, false},
        {"a switch right after the name", "DIR/W", "*", true, false},
        {"switches after spaces", "DIR /w /p", "*", true, true},
        {"a switch on the path", "DIR a/p", "a", false, true},
        {"the first letter counts", "DIR a /wide", "a", true, false},
        {"other letters are ignored", "DIR a /x", "a", false, false},
        {"an empty switch is ignored", "DIR a//w", "a", true, false},
        {"switches after a second word are ignored", "DIR a b /w", "a", false, false},
        {"a comma ends the line", "DIR a,/w", "a", false, false},
        {"a comma right after the name", "DIR,a", "*", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The 3 is the length of DIR; it puts the cursor just past the name, where the shell's own
        // parser would leave it.
        DirArguments args = ParseDirArguments(CursorAfterWord(row.line, 3));
        EXPECT_EQ(args.path, row.path);
        EXPECT_EQ(args.wide, row.wide);
        EXPECT_EQ(args.pause, row.pause);
    }
}

}  // namespace
}  // namespace kesto::testing
