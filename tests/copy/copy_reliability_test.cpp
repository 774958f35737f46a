// A COPY that does not finish loses nothing: whether the caller drops at
// any DOS call, types ESC, or the disk fills up, no handle stays open, no
// half-written destination is left, an existing destination keeps its old
// contents, finished one-to-one copies stay, and the sources are unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "copy/dos_shell.h"

namespace kesto::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The step of 7 shares no factor with 26, so the text repeats only every 26 bytes and a lost or
// shifted piece shows. Seed 1 begins "bipw"; the seeds 1, 2 and 3 used for a list differ from each
// other at every position.
std::string Pattern(size_t size, char seed) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (seed + i * 7) % 26);
    return text;
}

// After a drop, old and complete are the only contents accepted; an empty old also allows the file
// to be missing.
struct Expected {
    std::string path;      // below C:
    std::string old;       // "" : did not exist before
    std::string complete;  // what a finished copy leaves
};

struct Scenario {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // before, below C:
    std::string command;
    std::vector<Expected> destinations;
};

std::vector<Scenario> Scenarios() {
    // Sources of several chunks each, so that drops fall inside files too.
    const std::string a = Pattern(130000, 1), b = Pattern(70000, 2), c = Pattern(300, 3);
    // The combined pattern gives both files the same content, because matches come in the host
    // directory's order and a + a reads the same either way.
    return {
        {"one-to-one copies of a pattern into a directory",
         {{"A.TXT", a}, {"B.TXT", b}, {"C.TXT", c}, {"SUB/B.TXT", "old b"}},
         "copy *.txt sub",
         {{"SUB/A.TXT", "", a}, {"SUB/B.TXT", "old b", b}, {"SUB/C.TXT", "", c}}},
        {"a list joined onto an existing file",
         {{"A.TXT", a}, {"B.TXT", b}, {"C.TXT", "old c"}},
         "copy a.txt+b.txt c.txt",
         {{"C.TXT", "old c", a + b}}},
        {"a list appended to its first source",
         {{"A.TXT", a}, {"B.TXT", b}},
         "copy a.txt+b.txt",
         {{"A.TXT", a, a + b}}},
        {"a pattern combined into a new file",
         {{"A.TXT", a}, {"B.TXT", a}},
         "copy *.txt all.dat",
         {{"ALL.DAT", "", a + a}}},
    };
}

void Prepare(DosShell& shell, const Scenario& scenario) {
    for (const auto& [path, content] : scenario.files) shell.Write(shell.C() / path, content);
}

// Call it once the session has ended. With finished set, each destination must be complete;
// otherwise it may also be as it was before, because a drop can come before or after the new
// contents are put in place.
void ExpectNothingLost(DosShell& shell, const Scenario& scenario, bool finished) {
    EXPECT_TRUE(shell.OpenFiles().empty());
    EXPECT_TRUE(shell.HostFilesStartingWith(".kesto-tmp-").empty());
    for (const auto& [path, content] : scenario.files) {
        // A file can be source and destination at once, as A.TXT is when B.TXT is appended to it.
        // Such a file may change, so it is left to the second loop.
        bool destination = false;
        for (const Expected& d : scenario.destinations) destination = destination || d.path == path;
        if (!destination) {
            // Comparing inside EXPECT_TRUE keeps texts of 100,000 bytes and more out of the
            // failure message.
            EXPECT_TRUE(DosShell::Read(shell.C() / path) == content) << path;
        }
    }
    for (const Expected& d : scenario.destinations) {
        fs::path host = shell.C() / d.path;
        if (finished) {
            EXPECT_TRUE(DosShell::Read(host) == d.complete) << d.path;
        } else if (!fs::exists(host)) {
            EXPECT_TRUE(d.old.empty()) << d.path << " lost its old contents";
        } else {
            std::string now = DosShell::Read(host);
            EXPECT_TRUE(now == d.old || now == d.complete) << d.path << " is half-written: " << now.size();
        }
    }
}

TEST(CopyReliability, ACallerDroppingAtAnyDosCallLosesNothing) {
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        // An undisturbed run first counts its DOS calls, and that count sets how many drop points
        // are tried. This relies on every later run making the same calls in the same order up to
        // its drop.
        int total = 0;
        {
            DosShell dry;
            Prepare(dry, scenario);
            std::string out = dry.Run(scenario.command + "\r");
            ASSERT_THAT(out, HasSubstr("File(s) copied"));
            total = dry.dosCalls;
            ExpectNothingLost(dry, scenario, true);
        }
        for (int dropAt = 1; dropAt <= total; ++dropAt) {
            SCOPED_TRACE("dropped at DOS call " + std::to_string(dropAt));
            DosShell shell;
            Prepare(shell, scenario);
            shell.beforeDosCall = [&](DosRegisters&) {
                // Testing for equality drops the line once: the calls that clean up afterwards
                // have a higher count and go through.
                if (shell.dosCalls == dropAt) throw LineDropped{};
            };
            shell.Run(scenario.command + "\r");
            ExpectNothingLost(shell, scenario, false);
        }
    }
}

TEST(CopyReliability, EscDuringALargeCopyStopsItAndKeepsTheOldDestination) {
    struct Row {
        const char* name;
        bool destinationExists;
    };
    for (const Row& row : {Row{"a new destination", false}, Row{"an existing destination", true}}) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        // At 1 MiB a call, 2 MiB cannot be done in one call, so work is left when the ESC arrives.
        const std::string big = Pattern(2 * 1024 * 1024, 5);
        shell.Write(shell.C() / "BIG.DAT", big);
        if (row.destinationExists) shell.Write(shell.C() / "COPY.DAT", "the old copy");
        int reads = 0;
        int copies = 0;  // DOS's own copies between handles, 1 MiB each
        shell.beforeDosCall = [&](DosRegisters& regs) {
            // COPY may move data by reads and writes or by call CFh, so the ESC is typed at the
            // 20th read on any handle or at the first CFh. The hook runs before the call, so the
            // key is already waiting when that call is carried out.
            if ((regs.Ah() == 0x3F && ++reads == 20) || (regs.Ah() == 0xCF && ++copies == 1)) {
                shell.Host().Type("\x1b", shell.Host().Now());
            }
        };
        // Nothing typed after the command, so the ESC is the next key.
        std::string out = shell.Run("copy big.dat copy.dat\r");
        // ESC is shown as ^C, and the count line must be missing.
        EXPECT_THAT(out, HasSubstr("copy big.dat copy.dat\r^C\r"));
        EXPECT_THAT(out, Not(HasSubstr("File(s) copied")));
        EXPECT_EQ(fs::exists(shell.C() / "COPY.DAT"), row.destinationExists);
        if (row.destinationExists) {
            EXPECT_TRUE(DosShell::Read(shell.C() / "COPY.DAT") == "the old copy");
        }
        EXPECT_TRUE(DosShell::Read(shell.C() / "BIG.DAT") == big);
        EXPECT_TRUE(shell.OpenFiles().empty());
        EXPECT_TRUE(shell.HostFilesStartingWith(".kesto-tmp-").empty());
    }
}

TEST(CopyReliability, AFullDiskIsReportedTheDestinationRemovedAndTheShellGoesOn) {
    struct Row {
        const char* name;
        bool destinationExists;
    };
    for (const Row& row : {Row{"a new destination", false}, Row{"an existing destination", true}}) {
        SCOPED_TRACE(row.name);
        // 30000 bytes cannot fit into 16000, so the copy fails partway through the file.
        DosShell shell({.driveD = true, .driveDSizeLimitBytes = 16000});
        shell.Write(shell.C() / "BIG.DAT", Pattern(30000, 6));
        if (row.destinationExists) shell.Write(shell.D() / "BIG.DAT", "old");
        // The space answers "Press Any Key" and the return after it enters an empty line, so DIR
        // is typed at a prompt of its own.
        std::string out = shell.Run("copy big.dat d:\\\r \rdir d:\\\rexit\r");
        EXPECT_THAT(out, HasSubstr("copy big.dat d:\\\r\r\r*** Write Error - Disk Full?\r\r- Press Any Key -"));
        EXPECT_THAT(out, Not(HasSubstr("File(s) copied")));
        // The shell is still there: DIR lists the drive.
        EXPECT_THAT(out, HasSubstr(" Directory of  D:\\"));
        EXPECT_EQ(fs::exists(shell.D() / "BIG.DAT"), row.destinationExists);
        if (row.destinationExists) {
            // Reading "old" here shows that the failed copy did not overwrite the file in place.
            EXPECT_EQ(DosShell::Read(shell.D() / "BIG.DAT"), "old");
        }
        EXPECT_TRUE(shell.OpenFiles().empty());
        EXPECT_TRUE(shell.HostFilesStartingWith(".kesto-tmp-").empty());
    }
}

// Names a search of the whole directory finds, hidden entries included.
std::vector<std::string> ListedNames(DosShell& shell, const std::string& pattern) {
    // Call 1Ah makes this the transfer area, where DOS puts each match with its name at byte 30.
    // Both area and text must stay alive while the search runs.
    std::vector<uint8_t> area(128, 0);
    std::string text = pattern;
    DosRegisters set;
    set.SetAh(0x1A);
    set.dsDx = area.data();
    shell.Dos().Call(2, set);
    std::vector<std::string> names;
    DosRegisters find;
    find.SetAh(0x4E);
    // 0x16 adds hidden (2), system (4) and directory (10h) entries, so a temporary that was merely
    // marked hidden would still be found.
    find.cx = 0x16;
    find.dsDx = reinterpret_cast<uint8_t*>(text.data());
    for (shell.Dos().Call(2, find); !find.carry; shell.Dos().Call(2, find)) {
        names.emplace_back(reinterpret_cast<const char*>(area.data() + 30));
        // Find next takes its position from the transfer area, so AH is all it needs. Carry ends
        // the loop, whether at the last match or on an error.
        find = DosRegisters{};
        find.SetAh(0x4F);
    }
    return names;
}

TEST(CopyReliability, TheTemporaryIsNeverListed) {
    DosShell shell;
    shell.Write(shell.C() / "BIG.DAT", Pattern(400000, 7));
    std::vector<std::string> seen;
    int writes = 0;
    bool listed = false;
    // Listed in the middle of the copy: at its third write, or as DOS's own
    // copy between the handles begins.
    shell.beforeDosCall = [&](DosRegisters& regs) {
        // ListedNames uses only calls 1Ah, 4Eh and 4Fh, which match neither condition, so the
        // listing cannot set itself off again.
        if ((regs.Ah() == 0x40 && ++writes == 3) || (regs.Ah() == 0xCF && !listed)) {
            seen = ListedNames(shell, "C:\\*.*");
            listed = true;
        }
    };
    shell.Run("copy big.dat new.dat\rexit\r");
    // Without this check the test could pass although no listing was ever taken during the copy.
    ASSERT_TRUE(listed);
    // NEW.DAT must be missing too: the destination gets its name only after this point.
    EXPECT_EQ(seen, std::vector<std::string>{"BIG.DAT"});
    EXPECT_TRUE(DosShell::Read(shell.C() / "NEW.DAT") == Pattern(400000, 7));
}

TEST(CopyReliability, LeftoverTemporariesGoWhenTheirFolderIsFirstReadUnlessAWriterHoldsThem) {
    DosShell shell;
    shell.Write(shell.C() / ".kesto-tmp-1234", "left by a host that died");
    shell.Write(shell.C() / "SUB" / ".kesto-tmp-99", "this one too");
    shell.Write(shell.C() / ".kesto-tmp-held", "a live writer's");
    int held = open((shell.C() / ".kesto-tmp-held").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock stands for a writer at work. flock locks belong to the open file, so this one also
    // conflicts with another open of the file in the same process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    shell.Run("dir sub\rexit\r");
    EXPECT_FALSE(fs::exists(shell.C() / ".kesto-tmp-1234"));
    EXPECT_FALSE(fs::exists(shell.C() / "SUB" / ".kesto-tmp-99"));
    EXPECT_TRUE(fs::exists(shell.C() / ".kesto-tmp-held"));
    // The held temporary is still on the disk, yet DOS does not list it.
    EXPECT_EQ(ListedNames(shell, "C:\\*.*"), std::vector<std::string>{"SUB"});
    // Closing releases the lock, so it has to wait until the checks are done.
    close(held);
}

}  // namespace
}  // namespace kesto::testing
