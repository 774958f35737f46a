// Create, open, read, write, seek, close, delete, rename, attributes and
// file times, with DOS's error codes.
#include <algorithm>

#include <sys/stat.h>

#include "dos/dos_fixture.h"

namespace kesto::dos::testing {
namespace {

namespace fs = std::filesystem;

class FileFunctions : public DosFixture {
protected:
    void SetUp() override {
        // Drives are indexed from A: as 0, so 4 is E:. It shares the root of C:, so README.TXT
        // does exist behind it and error 21 can only come from the drive's state.
        config_.drives[4] = DriveConfig{root_, true, "", 0};  // E: not ready
        WriteHost("README.TXT", "hello, world");
        WriteHost("SUB/INNER.TXT", "inner");
        WriteHost("LOCKED.TXT", "locked");
        // The content goes in first, because an ordinary user could not write the file once the
        // write bits are gone.
        fs::permissions(root_ / "LOCKED.TXT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        Start();
    }
};

// The host file is read only after Close, so the test does not depend on when written data reaches
// the disk. Reopening as new.txt shows that names match without regard to case.
TEST_F(FileFunctions, CreatedFileIsWrittenToTheHostAndReadBack) {
    uint16_t handle = Create("C:\\NEW.TXT");
    EXPECT_EQ(Write(handle, "some text"), 9);
    Close(handle);
    EXPECT_EQ(ReadHost("NEW.TXT"), "some text");
    handle = Open("C:\\new.txt");
    EXPECT_EQ(ReadAll(handle), "some text");
    Close(handle);
}

// Nothing is written between Create and Close, so the 12 bytes of the old content must be dropped
// by the create call itself.
TEST_F(FileFunctions, CreateTruncatesAnExistingFile) {
    uint16_t handle = Create("C:\\README.TXT");
    Close(handle);
    EXPECT_EQ(ReadHost("README.TXT"), "");
}

// The mode byte holds the access code in its low bits and the sharing mode from bit 4 up. Access
// codes end at 2, so 3 is invalid; 0x50 asks for sharing mode 5, one past the last valid mode, 4.
// A missing last component gives 2, while a fault earlier in the path gives 3.
TEST_F(FileFunctions, OpenRefusesWithDosErrors) {
    struct Row {
        const char* name;
        std::string path;
        uint8_t mode;
        uint16_t error;
    } rows[] = {
        {"missing file", "C:\\NOPE.TXT", 0, 2},
        {"missing directory", "C:\\NODIR\\README.TXT", 0, 3},
        {"a file used as a directory", "C:\\README.TXT\\X.TXT", 0, 3},
        {"unmapped drive", "D:\\README.TXT", 0, 15},
        {"drive not ready", "E:\\README.TXT", 0, 21},
        {"a directory", "C:\\SUB", 0, 5},
        {"the root", "C:\\", 0, 5},
        {"invalid access code", "C:\\README.TXT", 3, 12},
        {"invalid sharing mode", "C:\\README.TXT", 0x50, 12},
        {"read-only file for writing", "C:\\LOCKED.TXT", 1, 5},
        {"read-only file for reading and writing", "C:\\LOCKED.TXT", 2, 5},
        {"wildcards", "C:\\*.TXT", 0, 2},
        {"empty path", "", 0, 3},
        {"doubled backslash", "C:\\\\README.TXT", 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOfOpen(row.path, row.mode), row.error);
    }
    // Opening the same file for reading works, so the two refusals above depend on the mode asked
    // for.
    EXPECT_EQ(ErrorOfOpen("C:\\LOCKED.TXT", 0), 0);
}

// Access is checked on each read and write against the mode given at open, not only when the file
// is opened.
TEST_F(FileFunctions, HandlesCheckTheirAccessMode) {
    uint16_t reader = Open("C:\\README.TXT", 0);
    std::string text = "x";
    DosRegisters regs;
    regs.SetAh(0x40);
    regs.bx = reader;
    regs.cx = 1;
    // DS:DX is a pointer to writable bytes, so the text sits in a local string that lives through
    // the call.
    regs.dsDx = reinterpret_cast<uint8_t*>(text.data());
    EXPECT_EQ(ErrorOf(CallRegs(regs)), 5);
    Close(reader);

    uint16_t writer = Open("C:\\README.TXT", 1);
    std::vector<uint8_t> buffer(4);
    // Fresh registers keep the carry flag and error code of the first call out of the second.
    regs = DosRegisters{};
    regs.SetAh(0x3F);
    regs.bx = writer;
    regs.cx = 4;
    regs.dsDx = buffer.data();
    EXPECT_EQ(ErrorOf(CallRegs(regs)), 5);
    Close(writer);
}

TEST_F(FileFunctions, UnknownHandlesAreError6) {
    // Close, read, write, seek and file times. AL is 0, a valid subfunction for the last two, so
    // the handle is the only thing wrong. 0xFFFF checks the top of the range as well as a merely
    // unused number.
    for (uint8_t function : std::initializer_list<uint8_t>{0x3E, 0x3F, 0x40, 0x42, 0x57}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(ErrorOf(Call(function, "", 0, 0, 77)), 6);
        EXPECT_EQ(ErrorOf(Call(function, "", 0, 0, 0xFFFF)), 6);
    }
}

TEST_F(FileFunctions, SeekFromStartPositionAndEnd) {
    uint16_t handle = Open("C:\\README.TXT", 2);
    // The signed offset travels as two halves: -5 is 0xFFFFFFFB, so CX is 0xFFFF and DX is 0xFFFB.
    // The new position comes back the same way in DX:AX.
    auto seek = [&](uint8_t origin, int32_t offset) {
        DosRegisters regs;
        regs.SetAh(0x42);
        regs.SetAl(origin);
        regs.bx = handle;
        auto raw = static_cast<uint32_t>(offset);
        regs.cx = static_cast<uint16_t>(raw >> 16);
        regs.dx = static_cast<uint16_t>(raw);
        regs = CallRegs(regs);
        EXPECT_FALSE(regs.carry);
        return (uint32_t{regs.dx} << 16) | regs.ax;
    };
    EXPECT_EQ(seek(0, 7), 7u);
    EXPECT_EQ(ReadAll(handle), "world");
    // The file has 12 bytes, so 12 - 5 = 7. The next seek counts from there: 7 - 2 = 5.
    EXPECT_EQ(seek(2, -5), 7u);
    EXPECT_EQ(seek(1, -2), 5u);
    // Seeking past the end is allowed. The value needs more than 16 bits, so a lost high half in
    // either direction would show.
    EXPECT_EQ(seek(0, 0x12345), 0x12345u);
    // Origins are 0, 1 and 2; 3 is refused as an invalid function.
    EXPECT_EQ(ErrorOf(Call(0x42, "", 0, 3, handle)), 1);
    Close(handle);
}

// In DOS a write of zero bytes cuts or extends the file to the current position. Here the position
// is 5, which leaves "hello".
TEST_F(FileFunctions, WritingNothingSetsTheEndOfTheFile) {
    uint16_t handle = Open("C:\\README.TXT", 2);
    DosRegisters seek;
    seek.SetAh(0x42);
    seek.bx = handle;
    seek.dx = 5;
    CallRegs(seek);
    EXPECT_EQ(Write(handle, ""), 0);
    Close(handle);
    EXPECT_EQ(ReadHost("README.TXT"), "hello");
}

TEST_F(FileFunctions, DeleteRefusesWithDosErrors) {
    // This handle stays open through the table, because the row for an open file depends on it.
    uint16_t open = Open("C:\\SUB\\INNER.TXT");
    struct Row {
        const char* name;
        std::string path;
        uint16_t error;
    } rows[] = {
        {"missing file", "C:\\NOPE.TXT", 2},
        {"missing directory", "C:\\NODIR\\X.TXT", 3},
        {"read-only file", "C:\\LOCKED.TXT", 5},
        {"a directory", "C:\\SUB", 5},
        {"an open file", "C:\\SUB\\INNER.TXT", 5},
        {"wildcards", "C:\\*.TXT", 2},
        {"a device", "C:\\NUL", 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOf(Call(0x41, row.path)), row.error);
    }
    Close(open);
    // The same path is deleted once its handle is closed, so the open handle was the reason for
    // the refusal.
    EXPECT_EQ(ErrorOf(Call(0x41, "C:\\SUB\\INNER.TXT")), 0);
    EXPECT_FALSE(fs::exists(root_ / "SUB/INNER.TXT"));
}

// D: is mapped to a second folder so that error 17 means a different drive and not an unknown one.
// The refused renames must leave README.TXT in place, since the successful move afterwards starts
// from it.
TEST_F(FileFunctions, RenameMovesWithinOneDriveOnly) {
    config_.drives[3] = DriveConfig{Outside(), false, "", 0};
    Start();
    fs::create_directory(root_ / "OTHER");
    struct Row {
        const char* name;
        std::string from, to;
        uint16_t error;
    } rows[] = {
        {"to another drive", "C:\\README.TXT", "D:\\README.TXT", 17},
        {"onto an existing file", "C:\\README.TXT", "C:\\LOCKED.TXT", 5},
        {"onto itself", "C:\\README.TXT", "C:\\readme.txt", 5},
        {"missing source", "C:\\NOPE.TXT", "C:\\NEW.TXT", 2},
        {"into a missing directory", "C:\\README.TXT", "C:\\NODIR\\NEW.TXT", 3},
        {"a directory to another parent", "C:\\SUB", "C:\\OTHER\\SUB", 5},
        {"wildcards", "C:\\*.TXT", "C:\\X.TXT", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Rename(row.from, row.to), row.error);
    }
    EXPECT_EQ(Rename("C:\\README.TXT", "C:\\SUB\\MOVED.TXT"), 0);
    EXPECT_EQ(ReadHost("SUB/MOVED.TXT"), "hello, world");
    // A directory may change its name within its parent, though the table shows it may not move to
    // another one.
    EXPECT_EQ(Rename("C:\\SUB", "C:\\SUB2"), 0);
    EXPECT_TRUE(fs::is_directory(root_ / "SUB2"));
    std::vector<std::string> moved = Names("C:\\SUB2\\*.*", 0);
    // Searches return names in the host's directory order, so they are sorted before comparing.
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"INNER.TXT", "MOVED.TXT"}));
}

TEST_F(FileFunctions, MakeAndRemoveDirectories) {
    // An ordinary search would not list this file, yet the directory is not empty and must not be
    // removed.
    WriteHost("HASDOT/.hidden", "");
    struct Row {
        const char* name;
        uint8_t function;
        std::string path;
        uint16_t error;
    } rows[] = {
        {"make an existing directory", 0x39, "C:\\SUB", 5},
        {"make over a file", 0x39, "C:\\README.TXT", 5},
        {"make in a missing directory", 0x39, "C:\\NODIR\\X", 3},
        {"make with wildcards", 0x39, "C:\\X*", 3},
        {"remove a missing directory", 0x3A, "C:\\NODIR", 3},
        {"remove a file", 0x3A, "C:\\README.TXT", 3},
        {"remove a directory with files", 0x3A, "C:\\SUB", 5},
        {"remove a directory with only hidden host files", 0x3A, "C:\\HASDOT", 5},
        {"remove the root", 0x3A, "C:\\", 16},
        {"remove by dot-dot", 0x3A, "C:\\SUB\\..", 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOf(Call(row.function, row.path)), row.error);
    }
    EXPECT_EQ(ErrorOf(Call(0x39, "C:\\SUB\\NEWDIR")), 0);
    EXPECT_TRUE(fs::is_directory(root_ / "SUB/NEWDIR"));
    EXPECT_EQ(ErrorOf(Call(0x3A, "C:\\SUB\\NEWDIR")), 0);
    EXPECT_FALSE(fs::exists(root_ / "SUB/NEWDIR"));
}

// The bits add up: 0x20 archive, 0x01 read-only, 0x02 hidden, 0x10 directory. LOCKED.TXT is
// therefore 0x20 + 0x01 = 0x21. The name .profile does not fit DOS rules and appears as PROFIL~1.
TEST_F(FileFunctions, AttributesFollowTheHost) {
    WriteHost(".profile", "");
    struct Row {
        const char* name;
        std::string path;
        uint16_t attributes;
    } rows[] = {
        {"a file", "C:\\README.TXT", 0x20},
        {"a read-only file", "C:\\LOCKED.TXT", 0x21},
        {"a dot-file is hidden", "C:\\PROFIL~1", 0x22},
        {"a directory", "C:\\SUB", 0x10},
        {"the root", "C:\\", 0x10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosRegisters regs = Call(0x43, row.path, 0, 0);
        EXPECT_EQ(ErrorOf(regs), 0);
        EXPECT_EQ(regs.cx, row.attributes);
    }
    EXPECT_EQ(ErrorOf(Call(0x43, "C:\\NOPE.TXT", 0, 0)), 2);
    EXPECT_EQ(ErrorOf(Call(0x43, "C:\\README.TXT", 0, 2)), 1);
}

TEST_F(FileFunctions, SettingReadOnlyChangesTheOwnersWritePermission) {
    EXPECT_EQ(ErrorOf(Call(0x43, "C:\\README.TXT", 0x21, 1)), 0);
    EXPECT_EQ(fs::status(root_ / "README.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(ErrorOfOpen("C:\\README.TXT", 1), 5);
    EXPECT_EQ(ErrorOf(Call(0x43, "C:\\README.TXT", 0x20, 1)), 0);
    EXPECT_NE(fs::status(root_ / "README.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
    // Directory (0x10) and volume label (0x08) are not attributes a caller can give to a file.
    EXPECT_EQ(ErrorOf(Call(0x43, "C:\\README.TXT", 0x10, 1)), 5);
    EXPECT_EQ(ErrorOf(Call(0x43, "C:\\README.TXT", 0x08, 1)), 5);
}

TEST_F(FileFunctions, FileTimeSetByTheCallerSurvivesClose) {
    uint16_t handle = Open("C:\\README.TXT", 2);
    DosRegisters set;
    set.SetAh(0x57);
    set.SetAl(1);
    set.bx = handle;
    // Seconds are stored halved, so 30 becomes 15; the year below is counted from 1980, so 1999
    // becomes 19.
    set.cx = (10 << 11) | (20 << 5) | 15;            // 10:20:30
    set.dx = ((1999 - 1980) << 9) | (12 << 5) | 31;  // 1999-12-31
    EXPECT_EQ(ErrorOf(CallRegs(set)), 0);
    // Writing after the time is set would normally give the file a new time. The caller's time has
    // to win when the handle closes.
    Write(handle, "changed");
    Close(handle);
    handle = Open("C:\\README.TXT");
    DosRegisters get = Call(0x57, "", 0, 0, handle);
    EXPECT_EQ(get.cx, set.cx);
    EXPECT_EQ(get.dx, set.dx);
    EXPECT_EQ(ErrorOf(Call(0x57, "", 0, 2, handle)), 1);
    Close(handle);
}

TEST_F(FileFunctions, FilesWrittenUnderAShiftedClockCarryDosDate) {
    DosRegisters date;
    date.SetAh(0x2B);
    date.cx = 2001;
    // DH is the month and DL the day, so this is 3 February 2001.
    date.dx = (2 << 8) | 3;
    EXPECT_EQ(CallRegs(date).Al(), 0);
    uint16_t handle = Create("C:\\STAMPED.TXT");
    Write(handle, "x");
    Close(handle);
    std::vector<Found> found = Find("C:\\STAMPED.TXT");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].date, ((2001 - 1980) << 9) | (2 << 5) | 3);
}

// 0x20 denies others writing, so a second open for reading passes and one for writing gets 32.
// 0x10 denies everything, even reading.
TEST_F(FileFunctions, SharingModesAreEnforced) {
    uint16_t denyWrite = Open("C:\\README.TXT", 0x20);
    EXPECT_EQ(ErrorOfOpen("C:\\README.TXT", 0x01), 32);
    EXPECT_EQ(ErrorOfOpen("C:\\README.TXT", 0x40), 0);
    Close(denyWrite);
    uint16_t denyAll = Open("C:\\README.TXT", 0x10);
    EXPECT_EQ(ErrorOfOpen("C:\\README.TXT", 0x00), 32);
    Close(denyAll);
    // This asks for the whole file exclusively, so it passes only if no earlier open still holds a
    // claim on it.
    EXPECT_EQ(ErrorOfOpen("C:\\README.TXT", 0x12), 0);
}

// The device name counts in any directory and with any extension, so NUL.TXT must not become a
// host file.
TEST_F(FileFunctions, NulSwallowsWritesAndReadsAsEmpty) {
    uint16_t handle = Open("C:\\SUB\\NUL.TXT", 2);
    EXPECT_EQ(Write(handle, "gone"), 4);
    EXPECT_EQ(ReadAll(handle), "");
    Close(handle);
    EXPECT_FALSE(fs::exists(root_ / "SUB/NUL.TXT"));
    EXPECT_EQ(ErrorOfOpen("C:\\CON"), 5);
    EXPECT_EQ(ErrorOfOpen("C:\\LPT1"), 5);
}

}  // namespace
}  // namespace kesto::dos::testing
