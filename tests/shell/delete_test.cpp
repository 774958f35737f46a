// DEL and ERASE: one file, patterns, directories, the *.* question and the
// per-file question of /V.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

// Runs DEL and ERASE on a small tree and checks the messages as well as which files are left. The
// tree is rebuilt for each test: four files in the home directory C:\BBS, one in a directory below
// it and one above it, so that a delete reaching too far shows up as a missing file. Tests enter
// with /L for the narrower rights or /S for the wider ones, and pass the answers to questions as
// keys along with the line.
class DeleteTest : public ShellFixture {
protected:
    void SetUp() override {
        MakeDirC("BBS/SUB");
        WriteC("BBS/A.TXT");
        WriteC("BBS/B.TXT");
        WriteC("BBS/C.DAT");
        WriteC("BBS/NOEXT");
        WriteC("BBS/SUB/S.TXT");
        WriteC("OUT.TXT");
    }
};

TEST_F(DeleteTest, OneFileQuietly) {
    Enter("C:\\BBS /L");
    ShellRun run = Run("del a.txt");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.next, Next::Continue);
    EXPECT_FALSE(ExistsC("BBS/A.TXT"));
    // ERASE on the name just deleted checks two things: the second spelling works, and the file is
    // really gone.
    EXPECT_EQ(Run("erase a.txt").output, "File not found\r\r");
}

TEST_F(DeleteTest, PatternDeletesEachFileAndCountsThem) {
    Enter("C:\\BBS /L");
    ShellRun run = Run("del *.txt");
    // A pattern reports a count, while the single name in the test above printed nothing.
    EXPECT_EQ(run.output, "        2 File(s) deleted\r");
    EXPECT_FALSE(ExistsC("BBS/A.TXT"));
    EXPECT_FALSE(ExistsC("BBS/B.TXT"));
    EXPECT_TRUE(ExistsC("BBS/C.DAT"));
    EXPECT_TRUE(ExistsC("BBS/SUB/S.TXT"));
    EXPECT_EQ(Run("del *.txt").output, "File not found\r\r");
}

TEST_F(DeleteTest, AllFilesAsksOnceAndStarWithoutExtensionDoesNot) {
    Enter("C:\\BBS /S");
    // A star with no period matches only names without an extension, here NOEXT. That leaves
    // A.TXT, B.TXT and C.DAT for the *.* below, hence its count of 3.
    ShellRun star = Run("del *");
    EXPECT_EQ(star.output, "        1 File(s) deleted\r");
    EXPECT_FALSE(ExistsC("BBS/NOEXT"));

    ShellRun no = Run("del *.*", "n\r");
    EXPECT_EQ(no.output, "Are you sure(Y/N)? n\r");
    EXPECT_EQ(no.next, Next::Continue);
    EXPECT_TRUE(ExistsC("BBS/A.TXT"));

    // The x is neither yes nor no, so the question comes again; an answer is a whole line ended by
    // \r.
    ShellRun yes = Run("del *.*", "x\rYes\r");
    EXPECT_EQ(yes.output, "Are you sure(Y/N)? x\rAre you sure(Y/N)? Yes\r        3 File(s) deleted\r");
    EXPECT_FALSE(ExistsC("BBS/A.TXT"));
    EXPECT_FALSE(ExistsC("BBS/C.DAT"));
    EXPECT_TRUE(ExistsC("BBS/SUB/S.TXT"));
}

TEST_F(DeleteTest, DirectoryMeansAllItsFilesWithTheQuestion) {
    Enter("C:\\BBS /S");
    ShellRun run = Run("del sub", "y\r");
    EXPECT_EQ(run.output, "Are you sure(Y/N)? y\r        1 File(s) deleted\r");
    EXPECT_FALSE(ExistsC("BBS/SUB/S.TXT"));
    // Naming a directory empties it of files, but the directory itself stays.
    EXPECT_TRUE(ExistsC("BBS/SUB"));
}

TEST_F(DeleteTest, CtrlCAtTheQuestionDeletesNothing) {
    Enter("C:\\BBS /S");
    ShellRun run = Run("del *.*", "\x03");
    EXPECT_EQ(run.output, "Are you sure(Y/N)? ^C\r\r");
    // ^C at the question ends the command quietly, whereas answering n returns Continue.
    EXPECT_EQ(run.next, Next::ContinueQuietly);
    EXPECT_TRUE(ExistsC("BBS/A.TXT"));
}

TEST_F(DeleteTest, ConfirmModeAsksForEachFile) {
    Enter("C:\\BBS /S");
    // These answers are single keys without \r. The q is ignored and not echoed; n and N then
    // answer for the two files, and both are shown as N.
    ShellRun none = Run("del *.TXT /V", "qnN");
    // DOS's order: either file may come first.
    std::string a = "C:\\BBS\\A.TXT ... Delete(Y/N)? N\r";
    std::string b = "C:\\BBS\\B.TXT ... Delete(Y/N)? N\r";
    std::string count = "        0 File(s) deleted\r";
    EXPECT_TRUE(none.output == a + b + count || none.output == b + a + count) << none.output;
    EXPECT_TRUE(ExistsC("BBS/A.TXT"));
    EXPECT_TRUE(ExistsC("BBS/B.TXT"));

    ShellRun one = Run("del a.txt/v", "y");
    // One file deleted by its name prints no count, even with /V; the declined file below does
    // report 0.
    EXPECT_EQ(one.output, "C:\\BBS\\A.TXT ... Delete(Y/N)? Y\r");
    EXPECT_FALSE(ExistsC("BBS/A.TXT"));

    ShellRun skipped = Run("del b.txt /v", "n");
    EXPECT_EQ(skipped.output, "C:\\BBS\\B.TXT ... Delete(Y/N)? N\r        0 File(s) deleted\r");
    EXPECT_TRUE(ExistsC("BBS/B.TXT"));
}

TEST_F(DeleteTest, Refusals) {
    Enter("C:\\BBS /L");
    struct Row {
        const char* name;
        const char* line;
        const char* output;
    };
    // With /L the home directory is the whole reach: both the file above it and the one in SUB are
    // denied. A switch with no name before it is reported differently from a bare DEL.
    const Row rows[] = {
        {"nothing to delete", "del", "Invalid number of parameters\r\r"},
        {"a switch right after the name", "del/v", "Invalid parameter\r\r"},
        {"two names", "DEL A.TXT B.TXT", "Invalid parameter\r\r"},
        {"outside the home directory", "del ..\\out.txt", "Access Denied!\r\r"},
        {"below the home directory at level 5", "del sub\\s.txt", "Access Denied!\r\r"},
        {"a pattern outside", "del \\*.txt", "Access Denied!\r\r"},
        {"unmapped drive", "del q:x", "Invalid drive specification\r\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run(row.line).output, row.output);
    }
    EXPECT_TRUE(ExistsC("OUT.TXT"));
    EXPECT_TRUE(ExistsC("BBS/SUB/S.TXT"));
    EXPECT_TRUE(ExistsC("BBS/A.TXT"));
}

}  // namespace
}  // namespace kesto::testing
