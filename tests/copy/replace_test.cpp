// The DOS stand-in's function 0xCD, called the way COPY calls it: create a
// temporary beside a file, write it, commit it over the file or discard it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "copy/dos_shell.h"

namespace kesto::testing {
namespace {

namespace fs = std::filesystem;

class Replace : public ::testing::Test {
protected:
    // 0 on success, else the DOS error code; the handle or result in ax.
    DosRegisters Call(uint8_t ah, uint8_t al, const std::string& path, uint16_t bx = 0, uint16_t cx = 0,
                      std::string* data = nullptr) {
        // The registers carry only a pointer, so the path is kept in a member that outlives the
        // call. The next Call overwrites it.
        text_ = path;
        DosRegisters regs;
        regs.SetAh(ah);
        regs.SetAl(al);
        regs.bx = bx;
        regs.cx = cx;
        // DS:DX points at the data for reads and writes and at the path otherwise. Calls that work
        // by handle alone pass an empty path.
        regs.dsDx =
            data != nullptr ? reinterpret_cast<uint8_t*>(data->data()) : reinterpret_cast<uint8_t*>(text_.data());
        shell_.Dos().Call(1, regs);
        return regs;
    }
    // Without carry, ax holds a handle, a count or an answer, so it is an error code only when
    // carry is set.
    static uint16_t Error(const DosRegisters& regs) { return regs.carry ? regs.ax : 0; }

    uint16_t Create(const std::string& path) {
        // Function 0xCD takes its action in al: 0 creates a temporary, 1 commits it, 2 discards it
        // and 3 compares two handles.
        DosRegisters regs = Call(0xCD, 0, path);
        EXPECT_EQ(Error(regs), 0);
        return regs.ax;
    }
    // The data is taken by value because the registers need a writable buffer. Its length travels
    // in cx, so one call can carry at most 65535 bytes.
    void Write(uint16_t handle, std::string data) {
        DosRegisters regs = Call(0x40, 0, "", handle, static_cast<uint16_t>(data.size()), &data);
        EXPECT_EQ(Error(regs), 0);
    }
    uint16_t Commit(uint16_t handle, const std::string& path) { return Error(Call(0xCD, 1, path, handle)); }
    uint16_t Discard(uint16_t handle, const std::string& path) { return Error(Call(0xCD, 2, path, handle)); }
    // Looks at names on the host, so a temporary that has no name yet is not found.
    std::vector<std::string> Temporaries() const { return shell_.HostFilesStartingWith(".kesto-tmp-"); }

    DosShell shell_;
    std::string text_;
};

TEST_F(Replace, ACommitPutsTheNewContentsInPlaceWithTheOldPermissions) {
    shell_.Write(shell_.C() / "A.TXT", "old");
    fs::permissions(shell_.C() / "A.TXT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    uint16_t handle = Create("C:\\A.TXT");
    Write(handle, "new contents");
    EXPECT_EQ(DosShell::Read(shell_.C() / "A.TXT"), "old");
    // A.TXT exists already, so its temporary has a name of its own beside it. For a new file there
    // would be none to find.
    EXPECT_EQ(Temporaries().size(), 1u);
    EXPECT_EQ(Commit(handle, "C:\\A.TXT"), 0);
    EXPECT_EQ(DosShell::Read(shell_.C() / "A.TXT"), "new contents");
    EXPECT_EQ(fs::status(shell_.C() / "A.TXT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(Temporaries().empty());
    // The commit also closes the handle; the test never does so itself.
    EXPECT_TRUE(shell_.OpenFiles().empty());
}

TEST_F(Replace, ACommitMakesANewFileAndDiscardLeavesTheOldOne) {
    uint16_t made = Create("C:\\NEW.TXT");
    Write(made, "made");
    EXPECT_EQ(Commit(made, "C:\\NEW.TXT"), 0);
    EXPECT_EQ(DosShell::Read(shell_.C() / "NEW.TXT"), "made");

    // NEW.TXT exists by now, so this temporary is a replacement. Discard has to close and remove
    // it without touching the file.
    uint16_t dropped = Create("C:\\NEW.TXT");
    Write(dropped, "dropped");
    EXPECT_EQ(Discard(dropped, "C:\\NEW.TXT"), 0);
    EXPECT_EQ(DosShell::Read(shell_.C() / "NEW.TXT"), "made");
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_TRUE(shell_.OpenFiles().empty());
}

TEST_F(Replace, RefusesWhatDosWouldNotLetBeCreated) {
    shell_.Write(shell_.C() / "RO.TXT", "read only");
    fs::permissions(shell_.C() / "RO.TXT", fs::perms::owner_read);
    shell_.Write(shell_.C() / "SUB" / "X", "");
    shell_.Write(shell_.C() / "OPEN.TXT", "being written");
    // Opened for reading and writing and left open through the loop, which is what makes the
    // OPEN.TXT row fail.
    DosRegisters writer = Call(0x3D, 0x02, "C:\\OPEN.TXT");
    ASSERT_EQ(Error(writer), 0);
    struct Row {
        const char* path;
        uint16_t error;
    };
    // The DOS codes are 5 for access denied, 3 for path not found and 32 for a sharing violation.
    // A folder and a device name are refused like a read-only file.
    for (const Row& row : {Row{"C:\\RO.TXT", 5}, Row{"C:\\SUB", 5}, Row{"C:\\NOWHERE\\X.TXT", 3},
                           Row{"C:\\OPEN.TXT", 32}, Row{"C:\\CON", 5}}) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(Error(Call(0xCD, 0, row.path)), row.error);
    }
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(Replace, AReaderOfTheOldFileKeepsReadingIt) {
    shell_.Write(shell_.C() / "A.TXT", "old");
    // A handle open for reading does not stop Create, unlike the writer in the test above.
    DosRegisters reader = Call(0x3D, 0x00, "C:\\A.TXT");
    ASSERT_EQ(Error(reader), 0);
    uint16_t handle = Create("C:\\A.TXT");
    Write(handle, "new");
    EXPECT_EQ(Commit(handle, "C:\\A.TXT"), 0);
    std::string buffer(16, '\0');
    // The old handle stays with the file it opened, even after another has taken the name. It asks
    // for 16 bytes and gets 3, and the buffer is cut to that count.
    DosRegisters read = Call(0x3F, 0, "", reader.ax, 16, &buffer);
    EXPECT_EQ(buffer.substr(0, read.ax), "old");
}

TEST_F(Replace, OnlyAHandleOfATemporaryForThatPathIsCommitted) {
    shell_.Write(shell_.C() / "A.TXT", "a");
    shell_.Write(shell_.C() / "B.TXT", "b");
    DosRegisters plain = Call(0x3D, 0x00, "C:\\B.TXT");
    // Error 6 is DOS's invalid handle.
    EXPECT_EQ(Commit(plain.ax, "C:\\B.TXT"), 6) << "an ordinary handle";
    uint16_t handle = Create("C:\\A.TXT");
    EXPECT_EQ(Commit(handle, "C:\\B.TXT"), 6) << "made for another path";
    EXPECT_EQ(DosShell::Read(shell_.C() / "B.TXT"), "b");
    // A refused commit leaves the temporary usable, so the right path still succeeds.
    EXPECT_EQ(Commit(handle, "C:\\A.TXT"), 0);
}

TEST_F(Replace, ALinkedDestinationIsWrittenThroughItsLink) {
    shell_.Write(shell_.C() / "REAL.TXT", "old");
    // The target is relative, so it is looked up in the link's own folder.
    fs::create_symlink("REAL.TXT", shell_.C() / "LINK.TXT");
    // The temporary lies beside the file the link leads to and replaces it.
    uint16_t handle = Create("C:\\LINK.TXT");
    Write(handle, "new");
    EXPECT_EQ(DosShell::Read(shell_.C() / "REAL.TXT"), "old");
    EXPECT_EQ(Commit(handle, "C:\\LINK.TXT"), 0);
    EXPECT_EQ(DosShell::Read(shell_.C() / "REAL.TXT"), "new");
    EXPECT_TRUE(Temporaries().empty());
    shell_.Write(shell_.C() / "SRC.TXT", "through the link");
    shell_.Run("copy src.txt link.txt\rexit\r");
    // Had a commit replaced the name it was given, LINK.TXT would now be a plain file and REAL.TXT
    // would still hold old text.
    EXPECT_TRUE(fs::is_symlink(shell_.C() / "LINK.TXT"));
    EXPECT_EQ(DosShell::Read(shell_.C() / "REAL.TXT"), "through the link");
}

TEST_F(Replace, ANewFileHasNoNameUntilItsCommit) {
    uint16_t handle = Create("C:\\NEW.TXT");
    Write(handle, "whole");
    // Neither a temporary nor the destination can be seen on the host while the data is being
    // written.
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_FALSE(fs::exists(shell_.C() / "NEW.TXT"));
    EXPECT_EQ(Commit(handle, "C:\\NEW.TXT"), 0);
    EXPECT_EQ(DosShell::Read(shell_.C() / "NEW.TXT"), "whole");
    EXPECT_TRUE(Temporaries().empty());
}

// Two new files' temporaries, both still without a name, are two files;
// a temporary is itself, and so is the file it replaces.
TEST_F(Replace, TemporariesWithoutANameAreTwoFiles) {
    shell_.Write(shell_.C() / "OLD.TXT", "old");
    DosRegisters old = Call(0x3D, 0x00, "C:\\OLD.TXT");
    ASSERT_EQ(Error(old), 0);
    uint16_t a = Create("C:\\A.TXT");
    uint16_t b = Create("C:\\B.TXT");
    uint16_t replacing = Create("C:\\OLD.TXT");
    // Asks whether the temporary in bx is the file open as cx, or is due to replace it; ax answers
    // 1 or 0.
    auto replaces = [&](uint16_t handle, uint16_t other) { return Call(0xCD, 3, "", handle, other).ax; };
    EXPECT_EQ(replaces(a, b), 0);
    EXPECT_EQ(replaces(b, a), 0);
    EXPECT_EQ(replaces(a, a), 1);
    // OLD.TXT is not the file that this temporary was made for.
    EXPECT_EQ(replaces(a, old.ax), 0);
    EXPECT_EQ(replaces(replacing, old.ax), 1);
    EXPECT_EQ(replaces(replacing, a), 0);
    // Each nameless temporary must still go to its own path after the comparisons.
    EXPECT_EQ(Commit(a, "C:\\A.TXT"), 0);
    EXPECT_EQ(Commit(b, "C:\\B.TXT"), 0);
    EXPECT_EQ(Discard(replacing, "C:\\OLD.TXT"), 0);
}

TEST_F(Replace, AFileMadeOnTheHostBeforeTheCommitIsReplacedAsAnyOther) {
    struct Row {
        const char* name;
        fs::perms perms;
        uint16_t error;
        const char* after;
    };
    for (const Row& row : {Row{"a writable file", fs::perms::owner_read | fs::perms::owner_write, 0, "new"},
                           Row{"a read-only file", fs::perms::owner_read, 5, "made meanwhile"}}) {
        SCOPED_TRACE(row.name);
        // Clears what the row before left. In the first round there is nothing to remove, which is
        // no error.
        fs::remove(shell_.C() / "LATE.TXT");
        // Nothing is in the way at this point, so Create succeeds in both rows and the file made
        // below is first met by the commit.
        uint16_t handle = Create("C:\\LATE.TXT");
        Write(handle, "new");
        shell_.Write(shell_.C() / "LATE.TXT", "made meanwhile");
        // The permissions come after the write, which could not open a read-only file.
        fs::permissions(shell_.C() / "LATE.TXT", row.perms);
        EXPECT_EQ(Commit(handle, "C:\\LATE.TXT"), row.error);
        if (row.error != 0) {
            // A refused commit keeps the handle open, so it has to be discarded before the checks
            // for leftovers.
            EXPECT_EQ(Discard(handle, "C:\\LATE.TXT"), 0);
        }
        EXPECT_EQ(DosShell::Read(shell_.C() / "LATE.TXT"), row.after);
        EXPECT_TRUE(Temporaries().empty());
        EXPECT_TRUE(shell_.OpenFiles().empty());
    }
}

// COPY keeps the folders it writes to open between its files; a folder
// moved away on the host meanwhile is not written to any more.
TEST_F(Replace, AFolderMovedOnTheHostBetweenTwoFilesIsLookedUpAgain) {
    fs::create_directory(shell_.C() / "DST");
    for (const char* path : {"C:\\DST\\A.TXT", "C:\\DST\\A2.TXT"}) {
        uint16_t handle = Create(path);
        Write(handle, "a");
        EXPECT_EQ(Commit(handle, path), 0);
    }
    // On the host an open folder stays the same folder when it is renamed. If the kept one were
    // used unchecked, B.TXT would land in MOVED instead of the new DST.
    fs::rename(shell_.C() / "DST", shell_.C() / "MOVED");
    fs::create_directory(shell_.C() / "DST");
    uint16_t handle = Create("C:\\DST\\B.TXT");
    Write(handle, "b");
    EXPECT_EQ(Commit(handle, "C:\\DST\\B.TXT"), 0);
    EXPECT_EQ(DosShell::Read(shell_.C() / "DST" / "B.TXT"), "b");
    EXPECT_FALSE(fs::exists(shell_.C() / "MOVED" / "B.TXT"));
}

}  // namespace
}  // namespace kesto::testing
