/*
 * Checks the current directories kept for each drive and the routines that read, set and test
 * them. An entry is filled from DOS on first use and then kept; the directory of the current drive
 * must stay equal to that drive's entry, also when the drive or the home directory changes.
 * Counting calls of function 0x47 tells a stored answer from a fresh one.
 */
#include <string>

#include "path_fixture.h"

namespace kesto::testing {
namespace {

class DrivesTest : public PathFixture {};

TEST_F(DrivesTest, DriveCurrentDirTakesDosAnswerOnceAndDistrustsOddOnes) {
    struct Row {
        const char* name;
        const char* dosAnswer;  // null: DOS fails
        const char* expected;
    };
    // DOS normally answers without drive or leading backslash. Case and one leading backslash are
    // put right, while an answer with "..", an empty part or a trailing backslash is replaced by
    // the root.
    const Row cases[] = {
        {"plain directory", "DATA\\OLD", "D:\\DATA\\OLD"},
        {"lower case from DOS", "data", "D:\\DATA"},
        {"a leading backslash", "\\DATA", "D:\\DATA"},
        {"root", "", "D:\\"},
        {"DOS fails", nullptr, "D:\\"},
        {"dot dot from DOS", "..\\ETC", "D:\\"},
        {"doubled backslash", "A\\\\B", "D:\\"},
        {"trailing backslash", "A\\", "D:\\"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        // A zero first byte marks the entry as unfilled. Without it the second row would get the
        // first row's stored directory.
        paths().driveDirs['D' - 'A'][0] = 0;
        if (row.dosAnswer != nullptr) {
            dos.SetDosDir('D', row.dosAnswer);
        } else {
            dos.SetDriveError('D', 15);
        }
        EXPECT_EQ(Text(DriveCurrentDir(s(), 'd')), row.expected);
        int asked = dos.CallsOf(0x47);
        EXPECT_EQ(Text(DriveCurrentDir(s(), 'D')), row.expected);
        EXPECT_EQ(dos.CallsOf(0x47), asked) << "the entry is kept per line";
        // A drive error is looked up before the directories, so the one set for "DOS fails" would
        // otherwise spoil all later rows.
        dos = FakeDos{};
    }
    // '[' comes directly after 'Z' in ASCII, and '@', tried in the next test, directly before 'A',
    // so both ends of the letter range are covered.
    EXPECT_EQ(Text(DriveCurrentDir(s(), '[')), "");
}

TEST_F(DrivesTest, SetDriveCurrentDirKeepsCurrentDirInStep) {
    Home("C:\\BBS", 15);
    EXPECT_TRUE(SetDriveCurrentDir(s(), Bytes("D:\\X")));
    EXPECT_EQ(Text(paths().currentDir), "C:\\BBS") << "another drive's directory changes alone";
    EXPECT_TRUE(SetDriveCurrentDir(s(), Bytes("C:\\BBS\\SUB")));
    EXPECT_EQ(Text(paths().currentDir), "C:\\BBS\\SUB");
    EXPECT_TRUE(SelectDrive(s(), 'd'));
    // This directory was stored while C was current; selecting D brings it in without a new
    // setting.
    EXPECT_EQ(Text(paths().currentDir), "D:\\X");
    EXPECT_EQ(CurrentDrive(s()), 'D');

    // In order: no root, a trailing backslash, a lower-case drive letter, no colon, and a drive
    // that is no letter.
    const char* refused[] = {"D:", "D:\\X\\", "d:\\X", "DX", "1:\\X"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(SetDriveCurrentDir(s(), Bytes(path)));
    }
    std::string tooLong = "D:\\" + std::string(65, 'A');  // 68 characters
    EXPECT_FALSE(SetDriveCurrentDir(s(), Bytes(tooLong)));
    // Cutting off one character gives 67, the longest directory accepted here.
    EXPECT_TRUE(SetDriveCurrentDir(s(), Bytes(tooLong.substr(0, 67))));
    EXPECT_FALSE(SelectDrive(s(), '@'));
}

TEST_F(DrivesTest, SetHomeDirMakesItCurrentAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(CurrentDrive(s()), 'C') << "before set-up it is DOS's drive";
    EXPECT_FALSE(SetHomeDir(s(), Bytes("C:\\" + std::string(62, 'A'))));  // 65 characters
    EXPECT_FALSE(SetHomeDir(s(), Bytes("C:\\BBS\\")));
    // Both refusals must leave the home directory unset, not partly written.
    EXPECT_EQ(Text(paths().homeDir), "");
    EXPECT_TRUE(SetHomeDir(s(), Bytes("D:\\BBS\\FILES")));
    EXPECT_EQ(Text(paths().homeDir), "D:\\BBS\\FILES");
    EXPECT_EQ(Text(paths().currentDir), "D:\\BBS\\FILES");
    // The fake DOS reports the root for D, so this answer can only come from the entry that
    // SetHomeDir filled.
    EXPECT_EQ(Text(DriveCurrentDir(s(), 'D')), "D:\\BBS\\FILES");
}

TEST_F(DrivesTest, CheckDriveShowsWhyADriveIsUnusable) {
    struct Row {
        const char* name;
        char drive;
        uint8_t error;  // 0: usable
        bool ok;
        const char* shown;
    };
    // Codes 15 and 21 are DOS's own for an invalid drive and a drive that is not ready; 31 stands
    // for the remaining errors, which share the second message.
    dos.SetDriveError('E', 15);
    dos.SetDriveError('F', 21);
    dos.SetDriveError('G', 31);
    const Row cases[] = {
        {"usable", 'c', 0, true, ""},
        {"invalid drive", 'E', 15, false, "Invalid drive specification\r"},
        {"not ready", 'F', 21, false, "Drive not ready!\r"},
        {"any other error", 'G', 31, false, "Drive not ready!\r"},
        {"no drive letter", '5', 0, false, "Invalid drive specification\r"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        // Output collects across rows, so a message from the row before would otherwise be
        // compared again.
        t.host().ClearOutput();
        EXPECT_EQ(CheckDrive(s(), static_cast<uint8_t>(row.drive)), row.ok);
        std::string shown = t.host().Output();
        // A message shown as a line: its text, then the end of the output line.
        EXPECT_EQ(shown, row.ok ? "" : std::string(row.shown) + "\r");
    }
    EXPECT_EQ(paths().driveDirs['E' - 'A'][0], 0) << "a drive check fills no entry";
}

}  // namespace
}  // namespace kesto::testing
