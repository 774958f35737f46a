// IF's condition split as text, without a session.
#include <gtest/gtest.h>

#include <string_view>

#include "shell/batch/if_condition.h"

namespace kesto::testing {
namespace {

// Checks the split alone; running the command and testing files or error levels are left to the
// shell. A missing command is not a fault at this level: "IF a==b" gives a valid condition with an
// empty command, and the shell reports the syntax error.
TEST(IfConditionTest, SplitsTheLine) {
    struct Row {
        const char* name;
        std::string_view line;
        IfTest test;
        bool negate;
        std::string_view left;
        std::string_view right;
        std::string_view command;
    };
    const IfTest kSyntax = IfTest::SyntaxError;
    // "a.b==c" fails because the left word is just "a" and a period follows where the equals signs
    // must stand. NOT negates when a condition follows it; directly before == it is an ordinary
    // word to compare.
    const Row rows[] = {
        {"spaced comparison", "IF a == b ECHO x", IfTest::Strings, false, "a", "b", "ECHO x"},
        {"joined comparison", "IF a==b ECHO x", IfTest::Strings, false, "a", "b", "ECHO x"},
        {"one equals sign", "IF a=b ECHO x", kSyntax, false, "", "", ""},
        {"joined after one side", "IF a== b ECHO x", IfTest::Strings, false, "a", "b", "ECHO x"},
        {"letter case is kept", "IF Ab == aB REM", IfTest::Strings, false, "Ab", "aB", "REM"},
        {"the left word ends at a period", "IF a.b==c REM", kSyntax, false, "", "", ""},
        {"NOT", "if not a==b rem", IfTest::Strings, true, "a", "b", "rem"},
        {"NOT alone is a word", "IF NOT==NOT REM", IfTest::Strings, false, "NOT", "NOT", "REM"},
        {"EXIST", "IF EXIST *.BAT GOTO x", IfTest::Exist, false, "*.BAT", "", "GOTO x"},
        {"NOT EXIST", "IF NOT exist a ECHO", IfTest::Exist, true, "a", "", "ECHO"},
        {"EXIST without a name", "IF EXIST", kSyntax, false, "", "", ""},
        {"ERRORLEVEL", "IF ERRORLEVEL 1 ECHO", IfTest::ErrorLevel, false, "", "", "ECHO"},
        {"ERRORLEVEL not a number", "IF ERRORLEVEL x ECHO", kSyntax, false, "", "", ""},
        {"no command", "IF a==b", IfTest::Strings, false, "a", "b", ""},
        {"nothing", "IF", kSyntax, false, "", "", ""},
        {"a delimiter after IF", "IF,a==b REM", kSyntax, false, "", "", ""},
        {"a single word", "IF a", kSyntax, false, "", "", ""},
        {"no double equals", "IF a = b REM", kSyntax, false, "", "", ""},
        {"nothing after the equals", "IF a ==", kSyntax, false, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The 2 is the length of "IF", so parsing starts right behind it.
        IfCondition condition = ParseIfCondition(CursorAfterWord(row.line, 2));
        EXPECT_EQ(condition.test, row.test);
        // After a syntax error the other fields are not checked, and the blanks in those rows are
        // mere fillers.
        if (condition.test == IfTest::SyntaxError) continue;
        EXPECT_EQ(condition.negate, row.negate);
        EXPECT_EQ(condition.left, row.left);
        // EXIST puts its file name in left, so right has a meaning for comparisons alone.
        if (condition.test == IfTest::Strings) {
            EXPECT_EQ(condition.right, row.right);
        }
        EXPECT_EQ(RestOf(condition.command), row.command);
    }
}

}  // namespace
}  // namespace kesto::testing
