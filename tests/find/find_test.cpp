// FIND (and FF): the command line, the depth-first listing, hidden files,
// drives, confinement of what is listed, wide and paged listings, and ^C.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "copy/dos_shell.h"

namespace kesto::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// An array rather than a pointer, because Listing uses its sizeof: 24 characters and the
// terminating zero make 25.
constexpr char kSearching[] = "Find File - Searching...";

// The listing after "Find File - Searching...", up to the next prompt, one
// entry per element: a directory line as shown, an entry line as two blanks
// and its name and extension columns (dates and sizes vary).
std::vector<std::string> Listing(const std::string& out, size_t from = 0) {
    size_t start = out.find(kSearching, from);
    // A marker element keeps a missing search line from passing for an empty listing.
    if (start == std::string::npos) return {"<no search>"};
    // The count of the terminating zero stands in for the \r, so start lands just past the line
    // end, on the \r of the blank line before the first directory or the prompt.
    start += sizeof kSearching;  // and its line end
    size_t end = out.find("C:\\", start);
    // Looks at the line after each \r for " >", which marks the prompt, and ends the listing at
    // the \r before it. With no match the prompt comes at once, end equals start and the list is
    // empty.
    for (size_t p = start; p != std::string::npos; p = out.find("\r", p + 1)) {
        size_t next = out.find('\r', p + 1);
        std::string line = out.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1);
        if (line.find(" >") != std::string::npos) {
            end = p;
            break;
        }
    }
    std::vector<std::string> lines;
    size_t p = start;
    while (p < end) {
        size_t cr = out.find('\r', p);
        if (cr == std::string::npos || cr > end) cr = end;
        std::string line = out.substr(p, cr - p);
        p = cr + 1;
        if (line.empty()) continue;
        // Eight leading blanks mark an entry. The next 12 columns are 8 for the name, a blank and
        // 3 for the extension; trailing blanks go, so a directory without extension reads "
        // PLANS".
        if (line.rfind("        ", 0) == 0) {
            std::string entry = line.substr(8, 12);
            while (!entry.empty() && entry.back() == ' ') entry.pop_back();
            lines.push_back("  " + entry);
        } else {
            lines.push_back(line);
        }
    }
    return lines;
}

// The answer must follow the echoed command directly. The name is limited by its total length:
// abcdefgh.txtx (13) is searched for, abcdefghi.txtx (14) is a syntax error. Device names are
// refused even with a drive or an extension.
TEST(Find, CommandLine) {
    struct Row {
        const char* command;
        const char* answer;  // what follows the command's line
    };
    const Row rows[] = {
        {"find", "Syntax error\r"},
        {"ff", "Syntax error\r"},
        {"find /p", "Syntax error\r"},
        {"find c:\\x.txt", "Syntax error\r"},
        {"find abcdefghi.txtx", "Syntax error\r"},
        {"find abcdefgh.txtx", "Find File - Searching...\r"},
        {"find x.txt y.txt", "Syntax error\r"},
        {"find x.txt,y", "Syntax error\r"},
        {"find x.txt /q", "Syntax error\r"},
        {"find x.txt /pw", "Syntax error\r"},
        {"find x.txt /p /w", "Find File - Searching...\r"},
        {"find prn", "Device names not valid!\r"},
        {"find lpt1.txt", "Device names not valid!\r"},
        {"find c:con", "Device names not valid!\r"},
        {"find modem:", "Device names not valid!\r"},
        {"find q:x.txt", "Invalid drive specification\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        DosShell shell;
        std::string out = shell.Run(std::string(row.command) + "\rexit\r");
        EXPECT_THAT(out, HasSubstr(std::string(row.command) + "\r" + row.answer));
    }
}

// A directory's own matches come before those of its subdirectories, and B.TXT must not appear.
// The second check pins the exact bytes: a blank line, the path, then the entry indented by eight
// blanks.
TEST(Find, ListsEachDirectorysMatchesDepthFirst) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", "1");
    shell.Write(shell.C() / "SUB" / "A.TXT", "22");
    shell.Write(shell.C() / "SUB" / "DEEP" / "A.TXT", "333");
    shell.Write(shell.C() / "SUB" / "DEEP" / "B.TXT", "4");
    std::string out = shell.Run("find a.txt\rexit\r");
    EXPECT_THAT(Listing(out),
                ElementsAre("C:\\", "  A        TXT", "C:\\SUB", "  A        TXT", "C:\\SUB\\DEEP", "  A        TXT"));
    EXPECT_THAT(out, HasSubstr("find a.txt\rFind File - Searching...\r\rC:\\\r        A        TXT        1  "));
}

// .PLAN starts with a dot and so is hidden; it is listed under a made-up name whose part after the
// ~ is left open here. Listing stops at the first prompt, so it sees nothing of the DIR that
// follows in the same run.
TEST(Find, ListsHiddenFilesAndMatchingDirectories) {
    DosShell shell;
    shell.Write(shell.C() / ".PLAN", "hidden on the host");
    shell.Write(shell.C() / "PLANS" / "X", "");
    std::string out = shell.Run("find plan*.*\rdir plan*.*\rexit\r");
    std::vector<std::string> listed = Listing(out);
    EXPECT_THAT(listed, ::testing::Contains("  PLANS"));
    EXPECT_THAT(listed, ::testing::Contains(::testing::StartsWith("  PLAN~")));
    // DIR does not show the hidden one.
    size_t dir = out.find("dir plan*.*");
    // Searching from the DIR command on is needed because FIND's output before it does contain
    // PLAN~.
    EXPECT_THAT(out.substr(dir), Not(HasSubstr("PLAN~")));
}

// SUB is searched too but has no match, so not even its path is shown and the prompt follows the
// blank line.
TEST(Find, ADriveWithoutMatchesShowsOnlyTheSearchLine) {
    DosShell shell;
    shell.Write(shell.C() / "SUB" / "A.TXT", "1");
    std::string out = shell.Run("find nosuch.txt\rexit\r");
    EXPECT_THAT(out, HasSubstr("find nosuch.txt\rFind File - Searching...\r\rC:\\ >exit"));
}

// The list must match completely, so the A.TXT on C: may not appear, nor the path of D:'s root,
// which has no match of its own.
TEST(Find, SearchesTheDriveItsNameGives) {
    DosShell shell({.driveD = true});
    shell.Write(shell.C() / "A.TXT", "on c");
    shell.Write(shell.D() / "X" / "A.TXT", "on d");
    std::string out = shell.Run("find d:a.txt\rexit\r");
    EXPECT_THAT(Listing(out), ElementsAre("D:\\X", "  A        TXT"));
}

// The same three files exist for each row, one above, one in and one below the home directory;
// only the option data given to Run differs, so it alone accounts for the listing.
TEST(Find, ConfinedCallersSeeOnlyMatchesTheyMayUse) {
    struct Row {
        const char* name;
        const char* optData;
        std::vector<std::string> listed;
    };
    const Row rows[] = {
        {"level 10: the home directory and below",
         "C:\\BBS/R",
         {"C:\\BBS", "  A        TXT", "C:\\BBS\\SUB", "  A        TXT"}},
        {"level 5: the home directory only", "C:\\BBS/L", {"C:\\BBS", "  A        TXT"}},
        {"level 15: everything",
         "C:\\BBS/S",
         {"C:\\", "  A        TXT", "C:\\BBS", "  A        TXT", "C:\\BBS\\SUB", "  A        TXT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        shell.Write(shell.C() / "A.TXT", "root");
        shell.Write(shell.C() / "BBS" / "A.TXT", "home");
        shell.Write(shell.C() / "BBS" / "SUB" / "A.TXT", "below");
        std::string out = shell.Run("find a.txt\rexit\r", row.optData);
        EXPECT_EQ(Listing(out), row.listed);
    }
}

// Two links to the root beside each other once made FIND walk A\B\A\B...
// without end; links are never entered, and a folder mounted inside itself
// would be entered once.
TEST(Find, DirectoryLinksAreNotFollowed) {
    DosShell shell;
    shell.Write(shell.C() / "SUB" / "X.TXT", "x");
    std::filesystem::create_directory_symlink(".", shell.C() / "A");
    std::filesystem::create_directory_symlink(".", shell.C() / "B");
    std::filesystem::create_directory_symlink("SUB", shell.C() / "LSUB");
    // A walk that follows the links would take millions of calls: end it.
    shell.beforeDosCall = [&](DosRegisters&) {
        if (shell.dosCalls > 5000) throw LineDropped{};
    };
    std::string out = shell.Run("find x.txt\rexit\r");
    EXPECT_LT(shell.dosCalls, 5000);
    // X.TXT must come up once: following LSUB would list it a second time under another path.
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"C:\\SUB", "  X        TXT"}));
}

// A confined caller's FIND walks his home, not the whole drive: what lies
// elsewhere costs it nothing.
TEST(Find, ConfinedCallersWalkOnlyTheirHome) {
    for (const char* optData : {"C:\\BBS/R", "C:\\BBS/L"}) {
        SCOPED_TRACE(optData);
        int calls[2] = {};
        // Counts the DOS calls of the same search with no other folders on the drive and with 40.
        // Each extra folder holds a matching file, so entering them would raise the second count.
        for (int folders : {0, 40}) {
            DosShell shell;
            shell.Write(shell.C() / "BBS" / "SUB" / "A.TXT", "below");
            for (int i = 0; i < folders; ++i) shell.Write(shell.C() / ("D" + std::to_string(i)) / "A.TXT", "x");
            shell.Run("find a.txt\rexit\r", optData);
            calls[folders == 0 ? 0 : 1] = shell.dosCalls;
        }
        EXPECT_EQ(calls[0], calls[1]);
    }
}

// A line has three blanks, four columns of 16 (12 for the name, 4 between) and a last name of 12
// without padding: 3 + 64 + 12 = 79. Seven files give lines of five and two; the patterns accept
// the names in whatever order they are found.
TEST(Find, WideListingPutsFiveNamesToALine) {
    DosShell shell;
    for (int i = 1; i <= 7; ++i) shell.Write(shell.C() / ("F" + std::to_string(i) + ".BAT"), "x");
    std::string out = shell.Run("find *.bat /w\rexit\r");
    // The match starts at the path, so at + 4 skips "C:\" and its \r to reach the first line of
    // names.
    size_t at = out.find("C:\\\r   ");
    ASSERT_NE(at, std::string::npos);
    std::string first = out.substr(at + 4, out.find('\r', at + 4) - at - 4);
    EXPECT_EQ(first.size(), 3u + 4 * 16 + 12);
    EXPECT_THAT(first, ::testing::MatchesRegex("   (F[1-7]       BAT    ){4}F[1-7]       BAT"));
    size_t second = at + 4 + first.size() + 1;
    EXPECT_THAT(out.substr(second, 3 + 16 + 12), ::testing::MatchesRegex("   F[1-7]       BAT    F[1-7]       BAT"));
}

// With a page of 3, the blank line, the path and one file fill the first page and the other three
// files the second. The blank and the \r typed after the command are there for the two prompts.
TEST(Find, PauseModeStopsAfterAPageOfTheCallersLength) {
    DosShell shell;
    shell.Session().SetCallerByte(caller::kMore, 3);
    for (int i = 1; i <= 4; ++i) shell.Write(shell.C() / ("F" + std::to_string(i) + ".TXT"), "x");
    std::string out = shell.Run("find *.txt /p\r \rexit\r");
    // The line break before the directory and its path count too.
    EXPECT_THAT(out, ::testing::MatchesRegex(".*Searching\\.\\.\\.\r\rC:\\\\\r        F[1-4] [^\r]*\r-more- \r"
                                             "        F[1-4][^\r]*\r        F[1-4][^\r]*\r        F[1-4][^\r]*\r"
                                             "-more- .*"));
}

TEST(Find, CtrlCAtTheMorePromptEndsTheSearch) {
    DosShell shell;
    shell.Session().SetCallerByte(caller::kMore, 3);
    for (int i = 1; i <= 4; ++i) shell.Write(shell.C() / ("F" + std::to_string(i) + ".TXT"), "x");
    // The literal is split after \x03 because a hex escape takes in all hex digits that follow,
    // and the 'e' of exit is one.
    std::string out = shell.Run(
        "find *.txt /p\r\x03"
        "exit\r");
    EXPECT_THAT(out, HasSubstr("-more- ^C\r"));
}

TEST(Find, CtrlCBetweenDirectoriesStopsTheWalk) {
    DosShell shell;
    for (int i = 0; i < 30; ++i) shell.Write(shell.C() / ("D" + std::to_string(i)) / "A.TXT", "x");
    int searches = 0;
    shell.beforeDosCall = [&](DosRegisters& regs) {
        // The && lets only find-next calls (0x4F) count, and the comparison with 12 types the ^C
        // once, in the middle of the walk.
        if (regs.Ah() == 0x4F && ++searches == 12) shell.Host().Type("\x03", shell.Host().Now());
    };
    std::string out = shell.Run("find a.txt\r");
    std::vector<std::string> listed = Listing(out);
    EXPECT_THAT(out, HasSubstr("^C\r"));
    EXPECT_GT(listed.size(), 0u);
    // A full listing would have 60 lines, a path and an entry for each of the 30 directories, so
    // fewer means that the walk was cut short.
    EXPECT_LT(listed.size(), 60u);
}

TEST(Find, CtrlCWhileAListingIsSentStopsIt) {
    DosShell shell;
    for (int i = 0; i < 30; ++i) shell.Write(shell.C() / ("D" + std::to_string(i)) / "A.TXT", "x");
    int searches = 0;
    shell.beforeDosCall = [&](DosRegisters& regs) {
        // Typed while a later directory's matches go out.
        if (regs.Ah() == 0x4E && ++searches == 8) shell.Host().TypeDuringOutput("\x03");
    };
    std::string out = shell.Run("find a.txt\rexit\r");
    EXPECT_THAT(out, HasSubstr("^C\r"));
    EXPECT_LT(Listing(out).size(), 60u);
}

}  // namespace
}  // namespace kesto::testing
