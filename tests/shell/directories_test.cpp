// CD, MD and RD on the line's own current directories, within the caller's
// confinement.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

std::string Text(const uint8_t* t) { return reinterpret_cast<const char*>(t); }

class DirectoriesTest : public ShellFixture {
protected:
    void SetUp() override {
        // Index 3 is drive D:, as the D: lines in the tests below show. The mapping must be in
        // config_ before the first Dos() call, because that call builds the DOS object from it.
        config_.drives[3] = dos::DriveConfig{d_.Path(), false, "", 0};
        MakeDirC("BBS/FILES/SUB");
        // FILESX begins with the same letters as FILES. With FILES as the home directory, a plain
        // text-prefix check would take \BBS\FILESX for a place below it.
        MakeDirC("BBS/FILESX");
        WriteC("BBS/A.TXT");
        d_.MakeDir("X");
        d_.MakeDir("DATA");
    }
    // Reads the session's state rather than printed text, so a test can tell a refused change from
    // one that only printed the wrong message.
    std::string Current() { return Text(State().paths.currentDir); }
};

TEST_F(DirectoriesTest, CdShowsAndChanges) {
    // /S gives level 15, where confinement does not apply, so rows may go up to the root and the
    // messages are those of CD itself.
    Enter("C:\\BBS /S");
    struct Row {
        const char* name;
        const char* from;
        const char* line;
        const char* output;
        const char* current;
    };
    const Row rows[] = {
        {"shows the current directory", "\\bbs", "cd", "C:\\BBS\r\r", "C:\\BBS"},
        {"into a subdirectory", "\\bbs", "cd files", "", "C:\\BBS\\FILES"},
        {"parent, no space", "\\bbs\\files", "CD..", "", "C:\\BBS"},
        {"root, no space", "\\bbs", "cd\\", "", "C:\\"},
        {"absolute", "\\", "chdir \\bbs\\files\\sub", "", "C:\\BBS\\FILES\\SUB"},
        {"two up", "\\bbs\\files\\sub", "cd ..\\..", "", "C:\\BBS"},
        {"a file is no directory", "\\bbs", "cd a.txt", "Invalid Directory\r\r", "C:\\BBS"},
        {"missing", "\\bbs", "cd nope", "Invalid Directory\r\r", "C:\\BBS"},
        {"wildcards", "\\bbs", "cd fil*", "Invalid Directory\r\r", "C:\\BBS"},
        {"a switch right after the name", "\\bbs", "cd/x", "Invalid Directory\r\r", "C:\\BBS"},
        {"bad drive letter", "\\bbs", "cd 1:", "Invalid drive specification\r\r", "C:\\BBS"},
        {"unmapped drive", "\\bbs", "cd q:\\x", "Invalid drive specification\r\r", "C:\\BBS"},
        {"further arguments are ignored", "\\bbs", "cd files sub", "", "C:\\BBS\\FILES"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The start directories are absolute, so a row does not depend on where the row before it
        // ended.
        Run(std::string("cd ") + row.from);
        ShellRun run = Run(row.line);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(Current(), row.current);
    }
}

// A bare drive letter after CD prints that drive's current directory and changes nothing. With a
// path, CD moves that drive's directory while the line stays on C:.
TEST_F(DirectoriesTest, CdOnAnotherDriveChangesThatDriveOnly) {
    Enter("C:\\BBS /S");
    EXPECT_EQ(Run("cd d:").output, "D:\\\r\r");
    EXPECT_EQ(Run("cd d:\\x").output, "");
    EXPECT_EQ(Current(), "C:\\BBS");
    EXPECT_EQ(Run("cd D:").output, "D:\\X\r\r");
    // Switching to D: picks up the directory that the earlier "cd d:\x" left there, and the last
    // check shows that C: kept its own as well.
    Run("d:");
    EXPECT_EQ(Current(), "D:\\X");
    EXPECT_EQ(Run("cd c:").output, "C:\\BBS\r\r");
}

TEST_F(DirectoriesTest, CdStaysBelowTheHomeDirectory) {
    Enter("C:\\BBS\\FILES /R");
    EXPECT_EQ(Run("cd sub").output, "");
    EXPECT_EQ(Current(), "C:\\BBS\\FILES\\SUB");
    // These targets exist on disk, so the refusal comes from confinement and not from a failed
    // lookup. From FILES\SUB, "..\.." resolves to C:\BBS, one level above the home directory.
    for (const char* line : {"cd \\bbs", "cd ..\\..", "cd \\bbs\\filesx", "cd \\", "cd d:\\x"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(line).output, "Access Denied!\r\r");
        EXPECT_EQ(Current(), "C:\\BBS\\FILES\\SUB");
    }
    // From SUB one step up is the home directory itself, which is still inside the bounds.
    EXPECT_EQ(Run("cd ..").output, "");
    EXPECT_EQ(Current(), "C:\\BBS\\FILES");
}

TEST_F(DirectoriesTest, MakeAndRemoveDirectories) {
    Enter("C:\\BBS /R");
    EXPECT_EQ(Run("md new").output, "");
    EXPECT_TRUE(ExistsC("BBS/NEW"));
    EXPECT_EQ(Run("mkdir new").output, "Unable to create directory\r\r");
    EXPECT_EQ(Run("md").output, "Invalid number of parameters\r\r");
    EXPECT_EQ(Run("md/x").output, "Invalid parameter\r\r");
    EXPECT_EQ(Run("md n*").output, "Unable to create directory\r\r");
    EXPECT_EQ(Run("md \\outside").output, "Access Denied!\r\r");
    // The message alone would not show that the refusal came before the directory was made.
    EXPECT_FALSE(ExistsC("OUTSIDE"));

    // One text serves a file, a directory with contents and a missing name. The single \r in the
    // middle is a line break within the message.
    const char kCannotRemove[] = "Invalid path, not directory,\ror directory not empty\r\r";
    EXPECT_EQ(Run("rd a.txt").output, kCannotRemove);
    EXPECT_EQ(Run("rd files").output, kCannotRemove);  // not empty
    EXPECT_EQ(Run("rd nope").output, kCannotRemove);
    // As typed, the path runs through \bbs, the home directory, but it resolves to C:\. The check
    // therefore has to work on the resolved path.
    EXPECT_EQ(Run("rd \\bbs\\filesx\\..\\..").output, "Access Denied!\r\r");
    ShellRun removed = Run("rmdir new");
    EXPECT_EQ(removed.output, "");
    EXPECT_EQ(removed.next, Next::Continue);
    EXPECT_FALSE(ExistsC("BBS/NEW"));
}

TEST_F(DirectoriesTest, RdOfTheCurrentDirectoryIsRefused) {
    MakeDirC("BBS/EMPTY");
    Enter("C:\\BBS /S");
    Run("cd empty");
    // The directory is empty, so being current is what blocks its removal. After "cd .." the same
    // directory can be removed.
    EXPECT_EQ(Run("rd \\bbs\\empty").output, "Invalid path, not directory,\ror directory not empty\r\r");
    EXPECT_TRUE(ExistsC("BBS/EMPTY"));
    Run("cd ..");
    EXPECT_EQ(Run("rd empty").output, "");
    EXPECT_FALSE(ExistsC("BBS/EMPTY"));
}

}  // namespace
}  // namespace kesto::testing
