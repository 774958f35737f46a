// REN's and MOVE's two names split as text, without a session.
#include <gtest/gtest.h>

#include <string_view>

#include "shell/commands/rename_arguments.h"

namespace kesto::testing {
namespace {

TEST(RenameArgumentsTest, SplitsTheLine) {
    struct Row {
        const char* name;
        std::string_view line;
        RenameSyntax syntax;
        std::string_view source;
        std::string_view target;
    };
    // Three results leave both names empty: a wrong count, a delimiter directly after the command
    // word and one after or before a name. TooManyWords is different: in "REN a b c" both names
    // were complete before the extra word turned up, so a and b are still filled in.
    const Row rows[] = {
        {"two names", "REN a.txt b.txt", RenameSyntax::Ok, "a.txt", "b.txt"},
        {"spaces around the names", "REN   a    b  ", RenameSyntax::Ok, "a", "b"},
        {"nothing", "REN", RenameSyntax::ParameterCount, "", ""},
        {"one name", "REN a", RenameSyntax::ParameterCount, "", ""},
        {"a delimiter right after the name", "REN,a b", RenameSyntax::InvalidParameter, "", ""},
        {"a switch after the source", "REN a/x b", RenameSyntax::InvalidParameter, "", ""},
        {"a comma before the target", "REN a ,b", RenameSyntax::InvalidParameter, "", ""},
        {"a third word", "REN a b c", RenameSyntax::TooManyWords, "a", "b"},
        {"a switch after the target", "REN a b/x", RenameSyntax::TooManyWords, "a", "b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 3 is the length of "REN". The cursor starts on the character right after it, so in
        // "REN,a b" the parser meets the comma first.
        RenameArguments args = ParseRenameArguments(CursorAfterWord(row.line, 3));
        EXPECT_EQ(args.syntax, row.syntax);
        EXPECT_EQ(args.source, row.source);
        EXPECT_EQ(args.target, row.target);
    }
}

}  // namespace
}  // namespace kesto::testing
