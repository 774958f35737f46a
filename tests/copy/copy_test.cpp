// COPY's forms: one file, concatenation, combining a wildcard, into a
// directory, the console as source and destination, and its refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

#include "copy/dos_shell.h"

namespace kesto::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// What the command printed: the output after its echoed line, up to the
// next prompt.
std::string Shown(const std::string& output, const std::string& command) {
    size_t at = output.find(command + "\r");
    // A marker instead of an empty text, so that a command that was not echoed cannot pass for one
    // that printed nothing.
    if (at == std::string::npos) return "<command not echoed>";
    std::string rest = output.substr(at + command.size() + 1);
    // The prompt is recognised only in the root of C:. Without one, everything up to the end of
    // the output is returned.
    size_t prompt = rest.find("C:\\ >");
    return prompt == std::string::npos ? rest : rest.substr(0, prompt);
}

struct File {
    std::string path;  // below C:
    std::string content;
};

// One command run in a shell of its own. The text shown and the contents in after must match in
// full, and paths in absent must not exist when the session is over.
struct Case {
    const char* name;
    std::vector<File> before;
    std::string command;
    std::string shown;
    std::vector<File> after;  // content "" with absent = true means the file must not exist
    std::vector<std::string> absent;
    // Matches of a pattern come in the host directory's order.
    bool anyOrder = false;
};

// Splits at each return and sorts, so order is ignored but the number of lines is not. The piece
// after the last return is kept even when empty: "b\ra\r" gives "", "a", "b", and one return more
// or less would still make a difference.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    lines.push_back(text.substr(start));
    std::sort(lines.begin(), lines.end());
    return lines;
}

void RunCases(const std::vector<Case>& cases) {
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        // Paths may name a folder: "SUB/X" is there so that SUB exists as a directory before the
        // command runs.
        for (const File& f : row.before) shell.Write(shell.C() / f.path, f.content);
        // The exit ends the session before the files are looked at, so nothing is still being
        // written then.
        std::string out = shell.Run(row.command + "\rexit\r");
        if (row.anyOrder) {
            EXPECT_EQ(SortedLines(Shown(out, row.command)), SortedLines(row.shown));
        } else {
            EXPECT_EQ(Shown(out, row.command), row.shown);
        }
        for (const File& f : row.after) EXPECT_EQ(DosShell::Read(shell.C() / f.path), f.content) << f.path;
        for (const std::string& gone : row.absent) EXPECT_FALSE(fs::exists(shell.C() / gone)) << gone;
        // Checked for every row, refusals included: a command that stops early must also close its
        // handles and remove its temporary.
        EXPECT_TRUE(shell.OpenFiles().empty());
        EXPECT_TRUE(shell.HostFilesStartingWith(".kesto-tmp-").empty());
    }
}

// Text behind the ^Z tells the two ways of reading apart: a binary copy takes all 13 bytes, an
// ASCII copy only the 7 before the ^Z. The literal is split because a hex escape takes all hex
// digits that follow, and the first letters of "after" are such digits.
const std::string kA =
    "alpha\r\n\x1a"
    "after";
const std::string kB = "beta\r\n";

// A single file is copied whole unless /A is given, and /A on the destination adds one ^Z. A
// source with a wildcard shows each path before the count, a plain name only the count. A pattern
// without a match is reported with its star spelled out as eight question marks.
TEST(Copy, FilesAndModes) {
    RunCases({
        {"one file, all bytes with its ^Z",
         {{"A.TXT", kA}},
         "copy a.txt b.txt",
         "        1 File(s) copied\r\r",
         {{"B.TXT", kA}},
         {}},
        {"/A on the source stops at its ^Z",
         {{"A.TXT", kA}},
         "copy a.txt/a b.txt",
         "        1 File(s) copied\r\r",
         {{"B.TXT", "alpha\r\n"}},
         {}},
        {"/A on the destination ends it with a ^Z",
         {{"A.TXT", kB}},
         "copy a.txt b.txt/a",
         "        1 File(s) copied\r\r",
         {{"B.TXT", kB + "\x1a"}},
         {}},
        {"an existing destination is replaced",
         {{"A.TXT", kB}, {"B.TXT", "old old old old"}},
         "copy a.txt b.txt",
         "        1 File(s) copied\r\r",
         {{"B.TXT", kB}},
         {}},
        {"into a directory under the own name",
         {{"A.TXT", kB}, {"SUB/X", ""}},
         "copy a.txt sub",
         "        1 File(s) copied\r\r",
         {{"SUB/A.TXT", kB}},
         {}},
        {"a wildcard destination names each copy",
         {{"A.TXT", kA}, {"B.TXT", kB}},
         "copy *.txt *.bak",
         "C:\\A.TXT\rC:\\B.TXT\r        2 File(s) copied\r\r",
         {{"A.BAK", kA}, {"B.BAK", kB}},
         {},
         true},
        {"a wildcard into a directory",
         {{"A.TXT", kA}, {"B.TXT", kB}, {"SUB/X", ""}},
         "copy *.txt sub",
         "C:\\A.TXT\rC:\\B.TXT\r        2 File(s) copied\r\r",
         {{"SUB/A.TXT", kA}, {"SUB/B.TXT", kB}},
         {},
         true},
        {"a file onto itself",
         {{"A.TXT", kB}},
         "copy a.txt",
         "File cannot be copied onto itself\r\r",
         {{"A.TXT", kB}},
         {}},
        {"a missing source", {}, "copy nosuch.txt b.txt", "File not found - C:\\NOSUCH.TXT\r\r", {}, {"B.TXT"}},
        {"a pattern without a match",
         {{"A.DAT", ""}},
         "copy *.txt sub",
         "File not found - C:\\????????.TXT\r\r",
         {},
         {}},
    });
}

// Joining changes the default: sources are read up to their ^Z unless /B is given. Appending is
// different for the first source, which keeps all its bytes, so A.TXT becomes kA + kB with the ^Z
// in the middle. A destination met again as a later source is neither read nor counted: the last
// row shows 1 file, and "bee" is gone from B.TXT.
TEST(Copy, JoiningAndCombining) {
    RunCases({
        {"A+B into C: ASCII sources, both names, the count",
         {{"A.TXT", kA}, {"B.TXT", kB}},
         "copy a.txt+b.txt c.txt",
         "C:\\A.TXT\rC:\\B.TXT\r        2 File(s) copied\r\r",
         {{"C.TXT", "alpha\r\n" + kB}, {"A.TXT", kA}},
         {}},
        {"A+B without destination appends B to A",
         {{"A.TXT", kA}, {"B.TXT", kB}},
         "copy a.txt+b.txt",
         "C:\\A.TXT\rC:\\B.TXT\r        2 File(s) copied\r\r",
         {{"A.TXT", kA + kB}},
         {}},
        {"/B keeps a source's ^Z",
         {{"A.TXT", kA}, {"B.TXT", kB}},
         "copy a.txt/b+b.txt c.txt",
         "C:\\A.TXT\rC:\\B.TXT\r        2 File(s) copied\r\r",
         {{"C.TXT", kA + kB}},
         {}},
        {"a missing later source is skipped silently",
         {{"A.TXT", kB}, {"B.TXT", kB}},
         "copy a.txt+nosuch.txt+b.txt c.txt",
         "C:\\A.TXT\rC:\\B.TXT\r        2 File(s) copied\r\r",
         {{"C.TXT", kB + kB}},
         {}},
        {"a wildcard into one file, each source up to its ^Z",
         {{"A.TXT", kA}, {"B.TXT", "alpha\r\n"}},
         "copy *.txt all.dat",
         "C:\\A.TXT\rC:\\B.TXT\r        2 File(s) copied\r\r",
         {{"ALL.DAT", "alpha\r\nalpha\r\n"}},
         {},
         true},
        {"the destination as a later source of a list is not read",
         {{"A.TXT", kB}, {"B.TXT", "bee"}},
         "copy a.txt+b.txt b.txt",
         "C:\\A.TXT\rDestination skipped as a source - C:\\B.TXT\r        1 File(s) copied\r\r",
         {{"B.TXT", kB}},
         {}},
    });
}

// Matches come in the host directory's order.
TEST(Copy, TheDestinationAmongAWildcardsMatchesIsNotRead) {
    DosShell shell;
    // Both sources hold the same text, so the result is kB + kB whichever comes first, and the
    // messages are looked for one by one. ALL.TXT matches *.txt itself; its "old" must not turn up
    // in the result.
    shell.Write(shell.C() / "A.TXT", kB);
    shell.Write(shell.C() / "ALL.TXT", "old");
    shell.Write(shell.C() / "B.TXT", kB);
    std::string shown = Shown(shell.Run("copy *.txt all.txt\rexit\r"), "copy *.txt all.txt");
    EXPECT_THAT(shown, HasSubstr("C:\\A.TXT\r"));
    EXPECT_THAT(shown, HasSubstr("C:\\B.TXT\r"));
    EXPECT_THAT(shown, HasSubstr("Destination skipped as a source - C:\\ALL.TXT\r"));
    EXPECT_THAT(shown, HasSubstr("        2 File(s) copied\r"));
    EXPECT_EQ(DosShell::Read(shell.C() / "ALL.TXT"), kB + kB);
}

// Where A.TXT exists, the refusal cannot come from a missing source, so it is the switch, the
// third name or the device that decides. Rows that start without files are refused on the
// command's text or the device alone. The destinations listed as absent show that nothing was
// created before the refusal.
TEST(Copy, Refusals) {
    RunCases({
        {"nothing to copy", {}, "copy", "Invalid number of parameters\r\r\r", {}, {}},
        {"a delimiter after the name", {}, "copy,a", "Invalid parameter\r\r", {}, {}},
        {"a source switch of two letters",
         {{"A.TXT", kB}},
         "copy a.txt/ab b.txt",
         "Invalid parameter\r\r",
         {},
         {"B.TXT"}},
        {"an unknown destination switch",
         {{"A.TXT", kB}},
         "copy a.txt b.txt/q",
         "Invalid parameter\r\r",
         {},
         {"B.TXT"}},
        {"three names", {{"A.TXT", kB}}, "copy a.txt b.txt c.txt", "Invalid parameter\r\r", {}, {"B.TXT"}},
        {"a serial port as destination",
         {{"A.TXT", kB}},
         "copy a.txt com1",
         "Device other than CON:, LPTn: or PRN: illegal online\r\r",
         {},
         {}},
        {"the null device as destination",
         {{"A.TXT", kB}},
         "copy a.txt nul",
         "Device other than CON:, LPTn: or PRN: illegal online\r\r",
         {},
         {}},
        {"a serial port as source", {}, "copy aux x.txt", "Device other than CON: illegal as input\r\r", {}, {"X.TXT"}},
        {"binary reads from the console",
         {},
         "copy con/b x.txt",
         "Cannot do binary reads from a device\r\r",
         {},
         {"X.TXT"}},
    });
}

TEST(Copy, KeepsTheSourcesDateOnAPlainBinaryCopyOnly) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", kA);
    // The first entry leaves the access time alone; the second sets the modification time, the one
    // COPY carries over.
    struct timespec old[2] = {{0, UTIME_OMIT}, {800000000, 0}};  // 1995
    utimensat(AT_FDCWD, (shell.C() / "A.TXT").c_str(), old, 0);
    shell.Run("copy a.txt b.txt\rcopy a.txt/a c.txt\rexit\r");
    auto seconds = [](const fs::path& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mtim.tv_sec;
    };
    // DOS keeps two-second steps.
    EXPECT_EQ(seconds(shell.C() / "B.TXT") / 2, 800000000 / 2);
    // The /A copy must have a new date; more than a day after the source's is enough to tell them
    // apart.
    EXPECT_GT(seconds(shell.C() / "C.TXT"), 800000000 + 86400);
}

TEST(Copy, TheConsoleAsSourceTakesTypedLinesUpToTheCtrlZ) {
    DosShell shell;
    // A return ends a typed line and is stored as \r\n. The ^Z ends the file and is not stored, so
    // "second" has no line end; the return after it only enters the line.
    std::string out = shell.Run("copy con x.txt\rfirst line\rsecond\x1a\rexit\r");
    EXPECT_EQ(DosShell::Read(shell.C() / "X.TXT"), "first line\r\nsecond");
    EXPECT_THAT(out, HasSubstr("second^Z\r        1 File(s) copied\r"));
}

TEST(Copy, TheConsoleAsSourceIsEchoedUnderEchoOff) {
    DosShell shell;
    // The batch file turns echo off before COPY asks for text, yet what is typed must still be
    // shown.
    shell.Write(shell.C() / "GO.BAT", "echo off\r\ncopy con x.txt\r\n");
    std::string out = shell.Run("go\rtyped\x1a\rexit\r");
    EXPECT_THAT(out, HasSubstr("typed^Z"));
    EXPECT_EQ(DosShell::Read(shell.C() / "X.TXT"), "typed");
}

TEST(Copy, CtrlCWhileTypingToTheConsoleStopsAndLeavesNoFile) {
    DosShell shell;
    // The literal is split because the e of "exit" is a hex digit and would become part of \x03.
    // No return follows the ^C: it takes effect in the middle of the line.
    std::string out = shell.Run(
        "copy con x.txt\rhalf\x03"
        "exit\r");
    EXPECT_THAT(out, HasSubstr("half^C\r"));
    EXPECT_FALSE(fs::exists(shell.C() / "X.TXT"));
    EXPECT_TRUE(shell.HostFilesStartingWith(".kesto-tmp-").empty());
}

TEST(Copy, ACallerDroppingWhileTypingToTheConsoleLeavesNoFile) {
    DosShell shell;
    shell.Write(shell.C() / "X.TXT", "kept");
    // Neither ^Z nor exit is typed, so the input runs out while COPY still waits for more, which
    // ends the session as a lost line does. The line already entered must not reach X.TXT.
    shell.Run("copy con x.txt\rpartial line\r");
    EXPECT_EQ(DosShell::Read(shell.C() / "X.TXT"), "kept");
    EXPECT_TRUE(shell.HostFilesStartingWith(".kesto-tmp-").empty());
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(Copy, ToTheConsoleShowsTheTextAsTypeDoes) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", "a\tb\r\n");
    std::string out = shell.Run("copy a.txt con\rexit\r");
    // The tab moves to column 8, so seven spaces follow the "a", and the line end \r\n appears as
    // a single return.
    EXPECT_EQ(Shown(out, "copy a.txt con"), "a       b\r        1 File(s) copied\r\r");
}

TEST(Copy, ToTheConsolePagesUnderSlashP) {
    DosShell shell;
    // With three lines to a page, the fourth has to wait for a key.
    shell.Session().SetCallerByte(caller::kMore, 3);
    shell.Write(shell.C() / "A.TXT", "1\r\n2\r\n3\r\n4\r\n");
    // The space after the command answers -more-, and a form feed comes out before the fourth
    // line.
    std::string out = shell.Run("copy a.txt con/p\r \rexit\r");
    EXPECT_THAT(out, HasSubstr("1\r2\r3\r-more- \f4\r"));
}

TEST(Copy, ConfinedCallersCopyOnlyWithinTheirHome) {
    DosShell shell;
    shell.Write(shell.C() / "HOME" / "A.TXT", kB);
    shell.Write(shell.C() / "SECRET.TXT", "secret");
    // The second argument confines the session to C:\HOME. One command tries to write outside it
    // and the other to read from outside; both sources exist, so a missing file cannot be what
    // stops them.
    std::string out = shell.Run("copy a.txt c:\\a.txt\rcopy c:\\secret.txt b.txt\rexit\r", "C:\\HOME/R");
    EXPECT_THAT(out, HasSubstr("copy a.txt c:\\a.txt\rAccess Denied!\r"));
    EXPECT_THAT(out, HasSubstr("copy c:\\secret.txt b.txt\rAccess Denied!\r"));
    EXPECT_FALSE(fs::exists(shell.C() / "A.TXT"));
    EXPECT_FALSE(fs::exists(shell.C() / "HOME" / "B.TXT"));
}

// A destination that is a link to a source, or another name of it, once
// made a concatenation read what it wrote and grow without end. Files are
// told apart by what they are, not by their names.
TEST(Copy, ADestinationThatIsASourceUnderAnotherNameIsNeverReadWhileWritten) {
    struct Row {
        const char* name;
        const char* command;
        const char* shown;   // a line the command shows
        const char* file;    // the file written
        const char* result;  // its contents afterwards
    };
    const Row rows[] = {
        {"a link to a later source", "copy b.txt+a.txt la.txt", "Destination skipped as a source - C:\\A.TXT", "A.TXT",
         "bbb"},
        {"another name of a later source", "copy b.txt+a.txt ha.txt", "Destination skipped as a source - C:\\A.TXT",
         "HA.TXT", "bbb"},
        {"a link to the only source", "copy a.txt la.txt", "File cannot be copied onto itself", "A.TXT", "aaa"},
        {"a link to the first source", "copy la.txt+b.txt", "2 File(s) copied", "A.TXT", "aaabbb"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        shell.Write(shell.C() / "A.TXT", "aaa");
        shell.Write(shell.C() / "B.TXT", "bbb");
        // The link's target is relative and is looked up from the link's own folder, so LA.TXT
        // leads to the A.TXT beside it.
        fs::create_symlink("A.TXT", shell.C() / "LA.TXT");
        fs::create_hard_link(shell.C() / "A.TXT", shell.C() / "HA.TXT");
        // A copy that feeds on itself never ends: stop it.
        shell.beforeDosCall = [&](DosRegisters&) {
            // The throw ends a runaway copy, and the check on dosCalls after Run then fails the
            // row instead of leaving the test hanging.
            if (shell.dosCalls > 2000) throw LineDropped{};
        };
        std::string out = shell.Run(std::string(row.command) + "\r\rexit\r");
        EXPECT_LT(shell.dosCalls, 2000);
        EXPECT_THAT(out, HasSubstr(row.shown));
        // For the symbolic link the file checked is A.TXT, so the data must have gone through the
        // link to its target. Through la.txt+b.txt, A.TXT grows from "aaa" to "aaabbb".
        EXPECT_EQ(DosShell::Read(shell.C() / row.file), row.result);
        // Putting a finished temporary in place under the link's own name would turn LA.TXT into
        // an ordinary file.
        EXPECT_TRUE(fs::is_symlink(shell.C() / "LA.TXT"));
        EXPECT_TRUE(shell.HostFilesStartingWith(".kesto-tmp-").empty());
    }
}

TEST(Copy, AReadOnlyDestinationIsReportedAndKept) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", kB);
    shell.Write(shell.C() / "B.TXT", "keep");
    // On the host, replacing a file by renaming needs write permission on its folder only, so the
    // refusal has to come from the mode of B.TXT itself.
    fs::permissions(shell.C() / "B.TXT", fs::perms::owner_read | fs::perms::group_read);
    // The second return answers "Press Any Key"; without it the prompt would take the first letter
    // of "exit".
    std::string out = shell.Run("copy a.txt b.txt\r\rexit\r");
    EXPECT_THAT(out, HasSubstr("\r\r*** Access Denied\r\r- Press Any Key -"));
    EXPECT_EQ(DosShell::Read(shell.C() / "B.TXT"), "keep");
}

}  // namespace
}  // namespace kesto::testing
