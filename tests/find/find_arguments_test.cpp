// FIND's name and switches split as text, without a session.
#include <gtest/gtest.h>

#include <string_view>

#include "shell/find/find_arguments.h"

namespace kesto::testing {
namespace {

// Each row is a whole command line. The limit on a name is its total length: "abcdefgh.ijkl" with
// 13 characters passes, one more is refused. A switch may touch the name but not the command word,
// and no word may follow a switch.
TEST(FindArgumentsTest, SplitsTheLine) {
    struct Row {
        const char* name;
        std::string_view line;
        bool ok;
        std::string_view found;
        bool pause;
        bool wide;
    };
    const Row rows[] = {
        {"a name", "FIND *.txt", true, "*.txt", false, false},
        {"a drive and a name", "FIND d:x*", true, "d:x*", false, false},
        {"both switches, either case", "FIND a /w/P", true, "a", true, true},
        {"a switch on the name", "FIND a/p", true, "a", true, false},
        {"the longest name", "FIND abcdefgh.ijkl", true, "abcdefgh.ijkl", false, false},
        {"a name too long", "FIND abcdefgh.ijklm", false, "", false, false},
        {"nothing", "FIND", false, "", false, false},
        {"a switch right after the command", "FIND/P a", false, "", false, false},
        {"a backslash", "FIND \\a", false, "", false, false},
        {"a second word", "FIND a b", false, "", false, false},
        {"a comma after the name", "FIND a,b", false, "", false, false},
        {"an unknown switch", "FIND a /x", false, "", false, false},
        {"a switch of two letters", "FIND a /pw", false, "", false, false},
        {"an empty switch", "FIND a //p", false, "", false, false},
        {"a word after a switch", "FIND a /p b", false, "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The 4 skips the command word FIND, so parsing starts at what follows it: a blank, the
        // slash of "FIND/P a", or the end of the line.
        FindArguments args = ParseFindArguments(CursorAfterWord(row.line, 4));
        EXPECT_EQ(args.ok, row.ok);
        // For a refused line only ok is checked, so the name and switches given in such rows have
        // no effect.
        if (!args.ok) continue;
        EXPECT_EQ(args.name, row.found);
        EXPECT_EQ(args.pause, row.pause);
        EXPECT_EQ(args.wide, row.wide);
    }
}

}  // namespace
}  // namespace kesto::testing
