// REN and MOVE: one file or a pattern, within a directory or across
// directories of one drive, within the caller's confinement.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

class RenameTest : public ShellFixture {
protected:
    void SetUp() override {
        // D: is mapped so that a move to it fails for being another drive and not for being
        // unknown.
        config_.drives[3] = dos::DriveConfig{d_.Path(), false, "", 0};
        MakeDirC("BBS/SUB");
        WriteC("BBS/A.TXT", "a");
        WriteC("BBS/B.TXT", "b");
        // Has no extension, which lets a pattern such as *.doc show that it can add one.
        WriteC("BBS/README", "r");
        WriteC("BBS/C.DAT", "c");
    }
};

TEST_F(RenameTest, RenameOneFile) {
    Enter("C:\\BBS /L");
    ShellRun run = Run("ren a.txt new.txt");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.next, Next::Continue);
    EXPECT_TRUE(ExistsC("BBS/NEW.TXT"));
    EXPECT_FALSE(ExistsC("BBS/A.TXT"));
    // A.TXT is gone by now, so this is the "not found" half of the message. The next line meets
    // the existing NEW.TXT, the "duplicate" half, and the one after it shows that REN does not
    // rename directories.
    EXPECT_EQ(Run("rename a.txt x.txt").output, "Duplicate file name or File not found\r\r");
    EXPECT_EQ(Run("ren b.txt new.txt").output, "Duplicate file name or File not found\r\r");
    EXPECT_EQ(Run("ren sub sub2").output, "Duplicate file name or File not found\r\r");
}

TEST_F(RenameTest, RenamePatternRenamesEveryMatch) {
    Enter("C:\\BBS /L");
    // The star in the new name takes the old base name, so A.TXT becomes A.BAK. C.DAT does not
    // match and must stay.
    EXPECT_EQ(Run("REN *.TXT *.BAK").output, "");
    EXPECT_TRUE(ExistsC("BBS/A.BAK"));
    EXPECT_TRUE(ExistsC("BBS/B.BAK"));
    EXPECT_FALSE(ExistsC("BBS/A.TXT"));
    EXPECT_TRUE(ExistsC("BBS/C.DAT"));
    EXPECT_EQ(Run("ren readme *.doc").output, "");
    EXPECT_TRUE(ExistsC("BBS/README.DOC"));
    // The first command left no .TXT file behind, so the pattern now matches nothing, which is
    // reported like a missing file.
    EXPECT_EQ(Run("ren *.txt *.bak").output, "Duplicate file name or File not found\r\r");
}

TEST_F(RenameTest, RenameStaysInItsDirectory) {
    Enter("C:\\BBS /S");
    struct Row {
        const char* name;
        const char* line;
        const char* output;
    };
    // At level 15 these messages come from the argument checks and not from confinement. The long
    // name has 9 + 1 + 4 = 14 characters, above the limit of 12, which is a full 8.3 name.
    const Row rows[] = {
        {"new name with a directory", "REN A.TXT SUB\\B.TXT", "Invalid parameter\r\r"},
        {"new name with a drive", "ren a.txt c:b.txt", "Invalid parameter\r\r"},
        {"new name longer than 12", "ren a.txt abcdefghi.txtx", "Invalid parameter\r\r"},
        {"the parent as new name", "ren a.txt ..", "Invalid parameter\r\r"},
        {"the directory itself as new name", "ren a.txt .", "Invalid parameter\r\r"},
        {"nothing", "ren", "Invalid number of parameters\r\r"},
        {"one name", "ren a.txt", "Invalid number of parameters\r\r"},
        {"three names", "ren a.txt b c", "Invalid number of parameters\r\r"},
        {"a switch after the name", "ren/x a b", "Invalid parameter\r\r"},
        {"a switch after the first name", "ren a.txt/x b", "Invalid parameter\r\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run(row.line).output, row.output);
    }
    // The rows name A.TXT again and again; none of the rejected lines may have renamed it.
    EXPECT_TRUE(ExistsC("BBS/A.TXT"));
}

TEST_F(RenameTest, MoveToAnotherDirectoryOfTheDrive) {
    Enter("C:\\BBS /R");
    EXPECT_EQ(Run("move a.txt sub\\a.txt").output, "");
    EXPECT_TRUE(ExistsC("BBS/SUB/A.TXT"));
    // MV is another word for MOVE. The pattern works across directories too: C.DAT arrives as
    // SUB\C.OLD.
    EXPECT_EQ(Run("mv *.dat sub\\*.old").output, "");
    EXPECT_TRUE(ExistsC("BBS/SUB/C.OLD"));
    EXPECT_EQ(Run("move b.txt \\b.txt").output, "Access Denied!\r\r");
    EXPECT_TRUE(ExistsC("BBS/B.TXT"));
    // D: is outside the home directory as well, yet the message is the one about drives and not
    // "Access Denied!".
    EXPECT_EQ(Run("MOVE B.TXT D:\\X.TXT").output, "Cannot rename a file to a different drive\r\r");
    EXPECT_TRUE(ExistsC("BBS/B.TXT"));
}

}  // namespace
}  // namespace kesto::testing
