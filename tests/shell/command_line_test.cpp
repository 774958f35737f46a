// Parsing one command line: the command name, what follows it, the drive
// change, and the argument parser's four delimiter sets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/loop/arguments.h"
#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

// Runs single lines through the shell and checks both what the caller sees and what the parser
// leaves in the shared state: the padded command name, the delimiter and the text after it. The
// fixture enters at C:\BBS before each test, and the helpers read whatever the latest Run left
// there. The ArgumentWalk tests need no session; they move a cursor over plain text under a chosen
// delimiter set.
constexpr char kRefused[] = "Invalid or Unsupported Command\r\r";

std::string Text(const uint8_t* t) { return reinterpret_cast<const char*>(t); }

class CommandLineTest : public ShellFixture {
protected:
    void SetUp() override {
        // Drive slots count from A as 0, so 3 is D and 4 is E, the drive that the drive change
        // test expects to be not ready.
        config_.drives[3] = dos::DriveConfig{d_.Path(), false, "", 0};
        config_.drives[4] = dos::DriveConfig{outside_.Path(), true, "", 0};
        MakeDirC("BBS");
        Enter("C:\\BBS /S");
    }
    std::string Name() {
        // The length is given because the name is a fixed field padded with blanks: "zz" comes
        // back as ZZ and six blanks.
        return std::string(reinterpret_cast<const char*>(State().shell.commandName), kCommandNameLength);
    }
    std::string Rest() { return std::string(RestOf(ArgumentsOf(S()))); }
};

// Names the table does not know run no handler, so the parser's state is
// left as the name made it.
TEST_F(CommandLineTest, NameAndWhatFollowsIt) {
    struct Row {
        const char* name;
        // A view keeps the length of the row with the embedded 0. From a bare pointer that line
        // would stop after "zz a", and the 0 would never reach the parser.
        std::string_view line;
        const char* command;
        // This is 0 when nothing follows the name. A period or backslash that starts the argument
        // stays in the rest, and the delimiter then reads as a blank, whereas a slash or comma is
        // taken out of the text and stored here.
        uint8_t delimiter;
        const char* rest;
    };
    const Row rows[] = {
        {"plain", "zz", "ZZ      ", 0, ""},
        {"switch right after the name", "Zz/w", "ZZ      ", '/', "w"},
        {"period starts the argument", "ZZ..", "ZZ      ", ' ', ".."},
        {"backslash starts the argument", "zz\\x", "ZZ      ", ' ', "\\x"},
        {"spaces skipped", "   zz   a.txt  ", "ZZ      ", ' ', "a.txt  "},
        {"delimiter after the spaces", "zz   ,x", "ZZ      ", ',', "x"},
        {"trailing spaces are nothing", "zz    ", "ZZ      ", 0, ""},
        {"eight letters and a period", "abcdefgh.x", "ABCDEFGH", ' ', ".x"},
        {"only letters a-z change", "\x84z1 q", "\x84Z1     ", ' ', "q"},
        {"an embedded 0 ends the line", std::string_view("zz a\0b", 6), "ZZ      ", ' ', "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShellRun run = Run(row.line);
        EXPECT_EQ(run.output, kRefused);
        EXPECT_EQ(Name(), row.command);
        EXPECT_EQ(State().shell.argDelimiter, row.delimiter);
        EXPECT_EQ(Rest(), row.rest);
    }
}

TEST_F(CommandLineTest, LinesTheShellIgnoresOrRefuses) {
    struct Row {
        const char* name;
        const char* line;
        const char* output;
    };
    // Blank lines and lines that open with a slash or comma print nothing. A name of nine letters
    // is refused rather than cut to eight, and a drive letter with a colon is a drive change only
    // when nothing follows it.
    const Row rows[] = {
        {"empty", "", ""},
        {"spaces only", "     ", ""},
        {"a switch alone", "/W", ""},
        {"starting with a comma", ",dir", ""},
        {"nine letters", "ABCDEFGHI", kRefused},
        {"nine letters and an argument", "abcdefghi x", kRefused},
        {"unknown name", "FOO", kRefused},
        {"path of a batch file that does not exist", "\\BATS\\NIGHTLY", kRefused},
        {"a drive with more after it", "A: DIR", kRefused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShellRun run = Run(row.line);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.next, Next::ContinueQuietly);
    }
}

TEST_F(CommandLineTest, EightLettersThenAPeriodIsAName) {
    // REMSYSOP is in the command table, so unlike the abcdefgh.x row above this name can reach a
    // handler; the test looks at the name alone.
    Run("remsysop.x");
    EXPECT_EQ(Name(), "REMSYSOP");
}

TEST_F(CommandLineTest, BackslashLineHasAnEmptyName) {
    Run("\\BATS\\NIGHTLY");
    // The backslash ends the name before any letter is stored, so all eight places are blank.
    EXPECT_EQ(Name(), "        ");
}

TEST_F(CommandLineTest, DriveChangeNeedsLevel15AndAReadyDrive) {
    State().paths.accessLevel = 10;
    // D is set up and ready, so the level is the one thing that can refuse this line.
    ShellRun denied = Run("d:");
    EXPECT_EQ(denied.output, "Access Denied!\r\r");
    EXPECT_EQ(Text(State().paths.currentDir), "C:\\BBS");

    State().paths.accessLevel = 15;
    EXPECT_EQ(Run("Q:").output, "Invalid drive specification\r\r");
    EXPECT_EQ(Run("E:").output, "Drive not ready!\r\r");
    // Neither refused change may move the current directory.
    EXPECT_EQ(Text(State().paths.currentDir), "C:\\BBS");

    ShellRun changed = Run("d:");
    EXPECT_EQ(changed.output, "");
    EXPECT_EQ(changed.next, Next::Continue);
    EXPECT_EQ(Text(State().paths.currentDir), "D:\\");
    Run("c:");
    // Coming back to C lands in C:\BBS, not in its root: the directory of a drive must outlast a
    // change to another one.
    EXPECT_EQ(Text(State().paths.currentDir), "C:\\BBS");
}

TEST_F(CommandLineTest, LinesAtTheLengthLimits) {
    EXPECT_EQ(Run(std::string(128, 'A')).output, kRefused);
    EXPECT_EQ(Run(std::string(128, ',')).output, "");
    // 60 blanks and 68 slashes fill exactly 128 characters, so the skip over blanks and the first
    // delimiter are tried at the full length.
    EXPECT_EQ(Run(std::string(60, ' ') + std::string(68, '/')).output, "");
    // Only the first 128 characters of a longer line count.
    Run("zz " + std::string(140, 'x'));
    // "zz" and its blank use 3 of the 128 characters, so 125 of the 140 x's remain.
    EXPECT_EQ(Rest(), std::string(125, 'x'));
}

TEST_F(CommandLineTest, DirectoryTooDeepToBeCurrentIsRefused) {
    MakeDirC("BBS/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGG");
    // C:\BBS\AAAAAAAA\...\FFFFFFFF\GGGGGG is 67 characters: the longest a
    // current directory holds.
    EXPECT_EQ(Run("cd AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGG").output, "");
    // C:\BBS is 6 characters, six names of 8 with their backslashes add 54, and \GGGGGG adds 7.
    EXPECT_EQ(Text(State().paths.currentDir).size(), 67u);
    MakeDirC("BBS/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGG/H");
    // \H would bring the path to 69 characters. The directory exists, so the refusal comes from
    // the length, and the current directory must stay as it was.
    EXPECT_EQ(Run("cd h").output, "Invalid Directory\r\r");
    EXPECT_EQ(Text(State().paths.currentDir).size(), 67u);
}

std::vector<std::string> Words(const char* text, Delimiters set) {
    // The loop below tests whether a word came back, not whether it has any text, because an empty
    // word is a real result: "A,,B" must give three words.
    ArgumentCursor cursor = CursorAtStart(text);
    std::vector<std::string> words;
    while (std::optional<std::string_view> word = NextWord(cursor, set)) words.emplace_back(*word);
    return words;
}

TEST(ArgumentWalk, ArgumentsInEachDelimiterSet) {
    using W = std::vector<std::string>;
    struct Row {
        const char* name;
        const char* text;
        Delimiters set;
        W words;
    };
    // Blanks before a delimiter join it in one break, while two delimiters in a row enclose an
    // empty word. Numeric also splits at the period, which Standard keeps as text, and it leaves
    // the equals sign to Compare.
    const Row rows[] = {
        {"commas give an empty word", "A,,B", Delimiters::Standard, W{"A", "", "B"}},
        {"spaces then a delimiter", "A  /B", Delimiters::Standard, W{"A", "B"}},
        {"plus and semicolon", "A+B;C", Delimiters::Standard, W{"A", "B", "C"}},
        {"period is no standard delimiter", "9.30", Delimiters::Standard, W{"9.30"}},
        {"time fields", "9.30:15-2", Delimiters::Numeric, W{"9", "30", "15", "2"}},
        {"numeric keeps the standard set", "1,2", Delimiters::Numeric, W{"1", "2"}},
        {"equals only when comparing", "A==B", Delimiters::Compare, W{"A", "", "B"}},
        {"equals is text otherwise", "A==B", Delimiters::Numeric, W{"A==B"}},
        {"words split at spaces only", "10 OPTDATA /X,Y", Delimiters::Words, W{"10", "OPTDATA", "/X,Y"}},
        {"trailing delimiter gives an empty last word", "A,", Delimiters::Standard, W{"A", ""}},
        {"nothing", "   ", Delimiters::Standard, W{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Words(row.text, row.set), row.words);
    }
}

TEST(ArgumentWalk, NextWordAtTheEndChangesNothing) {
    ArgumentCursor cursor = CursorAtStart("A");
    EXPECT_EQ(NextWord(cursor), "A");
    // The copy is taken after the last word, so the checks below show that a failed call leaves
    // the position alone.
    const ArgumentCursor atEnd = cursor;
    EXPECT_FALSE(NextWord(cursor).has_value());
    EXPECT_EQ(cursor.pos, atEnd.pos);
    EXPECT_EQ(cursor.delimiter, 0);
}

}  // namespace
}  // namespace kesto::testing
