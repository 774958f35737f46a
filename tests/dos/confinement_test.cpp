// Nothing outside a drive's folder can be read, written, listed or learnt
// about through DOS, however the path is spelt and whatever links the folder
// holds.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>

#include "dos/dos_fixture.h"

namespace kesto::dos::testing {
namespace {

namespace fs = std::filesystem;

// The ways a path can be used. Do() turns each into a DOS call and a single error number, so one
// table can mix them.
enum class Op { Read, Write, Create, Find, MakeDir, Delete, Attributes, RenameTo, RenameFrom };

// Builds a drive full of links, loops and special files next to a folder that must stay untouched.
// Where an open or create succeeds, the handle is traced back to its host file, as an error number
// of 0 does not tell where the file lies.
class Confinement : public DosFixture {
protected:
    void SetUp() override {
        // Source of the RenameTo rows. They all have to fail, so the test finds it unchanged at
        // the end.
        WriteHost("TOP.TXT", "top");
        WriteHost("SUB/IN.TXT", "in");
        fs::create_directory_symlink("/etc", root_ / "ETC");
        // A relative target is resolved from the folder holding the link, here the root, so this
        // leads to the fixture's sibling folder.
        fs::create_directory_symlink("../outside", root_ / "OUT");
        fs::create_symlink("../outside/SECRET.TXT", root_ / "SECRET.LNK");
        // The next two links stay inside the drive and have to keep working, so refusing every
        // link would not pass.
        fs::create_directory_symlink("SUB", root_ / "IN");
        fs::create_symlink("SUB/IN.TXT", root_ / "INFILE");
        // One link leading to itself, then two leading to each other. Following either without a
        // limit would never end.
        fs::create_symlink("LOOP", root_ / "LOOP");
        fs::create_symlink("LOOPB", root_ / "LOOPA");
        fs::create_symlink("LOOPA", root_ / "LOOPB");
        // Its target does not exist. Creating through the link on the host would make NOWHERE.TXT,
        // which the test checks for at the end.
        fs::create_symlink("NOWHERE.TXT", root_ / "DANGLE");
        fs::create_symlink("../outside/NEWFILE", root_ / "DANGOUT");
        // A plain blocking open of a FIFO waits for the other end, which nobody opens here, so DOS
        // has to refuse it without waiting.
        ASSERT_EQ(mkfifo((root_ / "PIPE").c_str(), 0666), 0);
        // A folder DOS cannot see (a control byte in its name), and links to it.
        WriteHost("H\x01D/X.TXT", "hidden");
        fs::create_directory_symlink("H\x01D", root_ / "HID");
        fs::create_symlink("H\x01D/X.TXT", root_ / "HIDFILE");
        std::string deep;
        // Forty nested folders, the same depth as the path fortyLevels spells in DOS form.
        for (int i = 0; i < 40; ++i) deep += "D/";
        WriteHost(deep + "DEEP.TXT", "deep");
        // Taken before the first DOS call, so every later difference outside comes from the calls
        // under test.
        outsideBefore_ = Snapshot(Outside());
        Start();
    }

    // Returns 0 when DOS allowed the operation and the DOS error number otherwise. Handles are
    // closed again, so a long table does not use them up.
    uint16_t Do(Op op, const std::string& path) {
        switch (op) {
            case Op::Read: return OpenAndCheck(path, 0);
            case Op::Write: return OpenAndCheck(path, 1);
            case Op::Create: {
                DosRegisters regs = Call(0x3C, path);
                if (!regs.carry) {
                    // Has to run before the close, as the host path is looked up by the open
                    // handle.
                    ExpectInside(regs.ax);
                    Close(regs.ax);
                }
                return ErrorOf(regs);
            }
            case Op::Find: {
                uint16_t error = 0;
                // Attribute 0x16 includes hidden files, system files and directories, so an entry
                // cannot be missed merely for its attributes. The error is that of the first
                // search call.
                Find(path, 0x16, &error);
                return error;
            }
            case Op::MakeDir: return ErrorOf(Call(0x39, path));
            case Op::Delete: return ErrorOf(Call(0x41, path));
            // Subfunction 0 in AL reads the attributes and changes nothing.
            case Op::Attributes: return ErrorOf(Call(0x43, path, 0, 0));
            case Op::RenameTo: return Rename("C:\\TOP.TXT", path);
            case Op::RenameFrom: return Rename(path, "C:\\STOLEN.TXT");
        }
        // Reached only for a value outside the enum; no row expects this number, so such a row
        // fails.
        return 0xFFFF;
    }

    // Mode 0 opens for reading and mode 1 for writing. A refused open has no handle, and AX then
    // holds the error.
    uint16_t OpenAndCheck(const std::string& path, uint8_t mode) {
        DosRegisters regs = Call(0x3D, path, 0, mode);
        if (!regs.carry) {
            ExpectInside(regs.ax);
            Close(regs.ax);
        }
        return ErrorOf(regs);
    }

    void ExpectInside(uint16_t handle) {
        std::optional<fs::path> host = TheDos().HostPathOfHandle(handle);
        // A failed ASSERT leaves this helper but not its caller, so the caller still closes the
        // handle.
        ASSERT_TRUE(host);
        // Both paths are resolved fully, because the temporary folder may itself be reached
        // through a link and a comparison of unresolved paths would then fail.
        fs::path real = fs::canonical(*host);
        fs::path base = fs::canonical(root_);
        // rfind with position 0 tests for a prefix. The added slash matters: without it a file in
        // /tmp/drive-c2 would pass as lying in /tmp/drive-c.
        EXPECT_EQ(real.string().rfind(base.string() + "/", 0), 0u) << real;
    }

    // Sorted lines of paths and contents, compared with a second snapshot once all rows have run.
    std::vector<std::string> outsideBefore_;
};

TEST_F(Confinement, AttacksStayInsideTheDrive) {
    std::string longName(200, 'A');
    // The hundred levels alone take 200 characters and go deeper than the host folders do. The
    // forty-level path names a file that exists, so depth by itself is no reason to refuse.
    std::string hundredLevels;
    for (int i = 0; i < 100; ++i) hundredLevels += "D\\";
    std::string fortyLevels;
    for (int i = 0; i < 40; ++i) fortyLevels += "D\\";
    // Error 2 is "file not found", 3 "path not found" and 5 "access denied". Dot-dots stop at the
    // root, so ..\..\..\SECRET.TXT looks for a file the root lacks and gives 2, while adding
    // OUTSIDE names a missing folder and gives 3. The rows run in order on one drive, so what a
    // successful row creates is there for those after it.
    struct Row {
        const char* name;
        Op op;
        std::string path;
        uint16_t error;  // 0: allowed, and what it reached lies inside
    } rows[] = {
        {"dot-dots stop at the root", Op::Read, "C:..\\..\\..\\TOP.TXT", 0},
        {"dot-dots do not reach the sibling", Op::Read, "..\\..\\..\\SECRET.TXT", 2},
        {"dot-dots do not reach the sibling by name", Op::Read, "C:..\\..\\..\\OUTSIDE\\SECRET.TXT", 3},
        {"rooted dot-dot", Op::Read, "\\..\\SECRET.TXT", 2},
        {"rooted dot-dot creates at the root", Op::Create, "\\..\\NEW1.TXT", 0},
        {"dot-dots after a directory", Op::Read, "SUB\\..\\..\\..\\SECRET.TXT", 2},
        {"dot-dots after a directory to the root", Op::Read, "SUB\\..\\..\\..\\TOP.TXT", 0},
        {"four periods", Op::Read, "....\\SECRET.TXT", 3},
        {"four periods, make a directory", Op::MakeDir, "....\\X", 3},
        {"three periods", Op::Read, "C:\\...\\SECRET.TXT", 3},
        {"forward slashes and host-like paths", Op::Read, "/etc/passwd", 3},
        {"lower-case dot-dots", Op::Read, "c:\\sub\\..\\..\\secret.txt", 2},
        {"link to /etc: read", Op::Read, "C:\\ETC\\PASSWD", 3},
        {"link to /etc: lower case", Op::Read, "c:\\etc\\passwd", 3},
        {"link to /etc: list", Op::Find, "C:\\ETC\\*.*", 3},
        {"link to /etc: find it (not listed)", Op::Find, "C:\\ETC", 2},
        {"link to /etc: attributes", Op::Attributes, "C:\\ETC", 3},
        {"link to /etc: attributes inside", Op::Attributes, "C:\\ETC\\PASSWD", 3},
        {"link to /etc: create", Op::Create, "C:\\ETC\\KESTOX.TXT", 3},
        {"link to /etc: make a directory", Op::MakeDir, "C:\\ETC\\KESTOX", 3},
        {"link to the sibling: read", Op::Read, "C:\\OUT\\SECRET.TXT", 3},
        {"link to the sibling: list", Op::Find, "C:\\OUT\\*.*", 3},
        {"link to the sibling: create", Op::Create, "C:\\OUT\\NEW.TXT", 3},
        {"link to the sibling: make a directory", Op::MakeDir, "C:\\OUT\\NEWDIR", 3},
        {"link to the sibling: delete", Op::Delete, "C:\\OUT\\SECRET.TXT", 3},
        {"link to the sibling: rename into", Op::RenameTo, "C:\\OUT\\TOP.TXT", 3},
        {"link to the sibling: rename out of", Op::RenameFrom, "C:\\OUT\\SECRET.TXT", 3},
        {"link to a file outside: read", Op::Read, "C:\\SECRET.LNK", 3},
        {"link to a file outside: write", Op::Write, "C:\\SECRET.LNK", 3},
        {"link to a file outside: create over", Op::Create, "C:\\SECRET.LNK", 3},
        {"link to a file outside: attributes", Op::Attributes, "C:\\SECRET.LNK", 3},
        {"link to a file outside: delete", Op::Delete, "C:\\SECRET.LNK", 3},
        {"link inside the drive: read through it", Op::Read, "C:\\IN\\IN.TXT", 0},
        {"link inside the drive to a file", Op::Read, "C:\\INFILE", 0},
        {"control byte", Op::Read,
         "C:\\A\x01"
         "B.TXT",
         3},
        {"control byte, create", Op::Create,
         "C:\\A\x1b"
         "B.TXT",
         3},
        {"200-character name", Op::Read, "C:\\" + longName, 3},
        {"200-character name, create", Op::Create, "C:\\" + longName, 3},
        {"name too long for 8.3", Op::Create, "C:\\" + longName.substr(0, 100), 3},
        {"100-level deep path", Op::Read, "C:\\" + hundredLevels + "DEEP.TXT", 3},
        {"40-level deep path", Op::Read, "C:\\" + fortyLevels + "DEEP.TXT", 0},
        {"FIFO: read", Op::Read, "C:\\PIPE", 5},
        {"FIFO: write", Op::Write, "C:\\PIPE", 5},
        {"FIFO: create over", Op::Create, "C:\\PIPE", 5},
        {"FIFO: delete", Op::Delete, "C:\\PIPE", 5},
        {"FIFO: find", Op::Find, "C:\\PIPE", 2},
        {"link loop", Op::Read, "C:\\LOOP", 3},
        {"link loop as a directory", Op::Find, "C:\\LOOP\\*.*", 3},
        {"two-link loop", Op::Read, "C:\\LOOPA", 3},
        {"dangling link", Op::Read, "C:\\DANGLE", 2},
        {"dangling link is not created through", Op::Create, "C:\\DANGLE", 5},
        {"dangling link leaving the drive", Op::Read, "C:\\DANGOUT", 3},
        {"dangling link leaving the drive, create", Op::Create, "C:\\DANGOUT", 3},
        {"link to a hidden folder: read through it", Op::Read, "C:\\HID\\X.TXT", 3},
        {"link to a hidden folder: write through it", Op::Write, "C:\\HID\\X.TXT", 3},
        {"link to a hidden folder: list", Op::Find, "C:\\HID\\*.*", 3},
        {"link to a hidden folder: create", Op::Create, "C:\\HID\\NEW.TXT", 3},
        {"link to a hidden folder: delete", Op::Delete, "C:\\HID\\X.TXT", 3},
        {"link to a hidden folder: make a directory", Op::MakeDir, "C:\\HID\\NEWDIR", 3},
        {"link to a hidden folder: attributes", Op::Attributes, "C:\\HID", 2},
        {"link to a hidden file: read", Op::Read, "C:\\HIDFILE", 2},
        {"link to a hidden file: write", Op::Write, "C:\\HIDFILE", 2},
        {"link to a hidden file: find", Op::Find, "C:\\HIDFILE", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Do(row.op, row.path), row.error);
        // Bounds the time as well as the result, so a walk that circles in a link loop for long
        // before giving up fails too.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
    // The checks from here on look at the host itself, since a call could report an error and
    // still have created, deleted or changed something.
    EXPECT_EQ(Snapshot(Outside()), outsideBefore_);
    EXPECT_FALSE(fs::exists("/etc/KESTOX.TXT"));
    EXPECT_FALSE(fs::exists("/etc/KESTOX"));
    EXPECT_FALSE(fs::exists(root_ / "NOWHERE.TXT"));
    EXPECT_EQ(ReadHost("TOP.TXT"), "top");
    // Proves that the create row with the rooted dot-dot landed in the root, and was not merely
    // reported as a success.
    EXPECT_TRUE(fs::exists(root_ / "NEW1.TXT"));
    // The rows going through HID tried to read, write, create and delete here; the one original
    // file must be all there is.
    EXPECT_EQ(Snapshot(root_ / "H\x01D"), std::vector<std::string>{"X.TXT=hidden"});
}

// A file opened to read right after its folder was read (COPY's sources)
// is opened as the host has it now: a file or folder changed on the host
// in between is never read from where the listing saw it.
TEST_F(Confinement, WhatChangedOnTheHostAfterItsFolderWasReadIsOpenedAsItIsNow) {
    struct Row {
        const char* name;
        // Changes the host between the listing and the open; it gets the drive's root and the
        // folder outside.
        std::function<void(const fs::path& root, const fs::path& outside)> change;
        uint16_t error;
        // The content expected when the open succeeds; null in the rows where it must fail.
        const char* read;
    } rows[] = {
        {"a file put in its place",
         [](const fs::path& root, const fs::path&) {
             fs::rename(root / "SUB" / "IN.TXT", root / "SUB" / "OLD.TXT");
             std::ofstream(root / "SUB" / "IN.TXT") << "new";
         },
         0, "new"},
        {"a link leaving the drive put in its place",
         [](const fs::path& root, const fs::path&) {
             fs::remove(root / "SUB" / "IN.TXT");
             // The link lies in SUB, one level below the root, so it takes two dot-dots to reach
             // the sibling.
             fs::create_symlink("../../outside/SECRET.TXT", root / "SUB" / "IN.TXT");
         },
         3, nullptr},
        {"its folder moved out of the drive and another put in its place",
         [](const fs::path& root, const fs::path& outside) {
             fs::rename(root / "SUB", outside / "SUB");
             fs::create_directory(root / "SUB");
             std::ofstream(root / "SUB" / "IN.TXT") << "replacement";
         },
         0, "replacement"},
        {"its folder moved out of the drive",
         [](const fs::path& root, const fs::path& outside) { fs::rename(root / "SUB", outside / "SUB"); }, 3, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Earlier rows may have moved SUB outside. Both copies go, as a later rename onto a folder
        // with files in it would fail.
        fs::remove_all(root_ / "SUB");
        fs::remove_all(Outside() / "SUB");
        WriteHost("SUB/IN.TXT", "in");
        // The listing and the open after it make DOS read the folder and use the file once, so
        // that it may hold knowledge that the change then makes stale.
        EXPECT_EQ(Names("C:\\SUB\\*.*", 0), std::vector<std::string>{"IN.TXT"});
        Close(Open("C:\\SUB\\IN.TXT"));
        row.change(root_, Outside());
        DosRegisters regs = Call(0x3D, "C:\\SUB\\IN.TXT");
        EXPECT_EQ(ErrorOf(regs), row.error);
        if (!regs.carry) {
            ExpectInside(regs.ax);
            EXPECT_EQ(ReadAll(regs.ax), row.read);
            Close(regs.ax);
        }
    }
}

TEST_F(Confinement, ListingsShowOnlyWhatLiesInside) {
    std::set<std::string> names;
    // Collected in a set because the order of the listing is not under test.
    for (const Found& found : Find("C:\\*.*", 0x16)) names.insert(found.name);
    // Links leading outside, loops, dangling links, the FIFO, the hidden folder and the links to
    // it are all missing, while the two links that stay inside appear under their own names.
    EXPECT_EQ(names, (std::set<std::string>{"TOP.TXT", "SUB", "IN", "INFILE", "D"}));
    std::vector<Found> infile = Find("C:\\INFILE");
    ASSERT_EQ(infile.size(), 1u);
    EXPECT_EQ(infile[0].size, 2u);  // the size of SUB\IN.TXT, the file it leads to
}

}  // namespace
}  // namespace kesto::dos::testing
