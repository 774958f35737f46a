// Batch files as the caller sees them run: line ends, parameters, labels
// and GOTO, ECHO, IF, PAUSE, ^C and the terminate question, one batch file
// starting another, one-shot mode and DOVORN's host function.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "copy/dos_shell.h"

namespace kesto::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What ECHO showed: every line of the output that follows an echoed
// "ECHO ..." line, in order.
std::vector<std::string> Echoed(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    std::vector<std::string> all;
    for (size_t cr = out.find('\r'); cr != std::string::npos; cr = out.find('\r', start)) {
        all.push_back(out.substr(start, cr - start));
        start = cr + 1;
    }
    // The last line has no successor to report, so the loop stops one short of it. Text after the
    // final CR, such as a waiting prompt, was never put in the list.
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        // The prompt is cut off up to the first '>'; a line without one is compared whole. The
        // command must be in capitals or in small letters and be followed by a space.
        size_t at = all[i].find(">");
        std::string command = at == std::string::npos ? all[i] : all[i].substr(at + 1);
        if (command.rfind("ECHO ", 0) == 0 || command.rfind("echo ", 0) == 0) lines.push_back(all[i + 1]);
    }
    return lines;
}

// Stores the content as RUN.BAT in the root of C:, then types the given command, Enter and the
// keys in after. By default those keys leave the shell; with an empty after the input ends there,
// unless a test's hook types more.
std::string RunBatch(DosShell& shell, const std::string& content, const std::string& typed,
                     const std::string& after = "exit\r") {
    shell.Write(shell.C() / "RUN.BAT", content);
    return shell.Run(typed + "\r" + after);
}

TEST(Batch, LineEnds) {
    struct Row {
        const char* name;
        std::string content;
        std::vector<std::string> echoed;
    };
    // 5 characters of "ECHO " and 195 x's make 200. Cut to 128, the line keeps 128 - 5 = 123 x's.
    const std::string longLine = "ECHO " + std::string(195, 'x');
    // The ^Z literal is split because the E and C of ECHO are hex digits and would be taken into
    // the escape. The NUL row gives its length, as a plain literal would stop at the NUL and leave
    // nothing behind it to ignore. In the tab row, a stands in column 5 counted from 0, so the tab
    // fills columns 6 and 7. The 505 p's put CR and LF at offsets 510 and 511, and the next line
    // begins at 512.
    const Row rows[] = {
        {"CR LF", "ECHO A\r\nECHO B\r\n", {"A", "B"}},
        {"LF only", "ECHO A\nECHO B\n", {"A", "B"}},
        {"CR only", "ECHO A\rECHO B\r", {"A", "B"}},
        {"LF CR is one line end", "ECHO A\n\rECHO B\n\r", {"A", "B"}},
        {"a last line without a line end still runs", "ECHO A\r\nECHO LAST", {"A", "LAST"}},
        {"a ^Z ends the file",
         "ECHO A\r\n\x1a"
         "ECHO B\r\n",
         {"A"}},
        {"a NUL ends the file", std::string("ECHO A\r\n\0ECHO B\r\n", 18), {"A"}},
        {"a line of 200 characters runs as its first 128", longLine + "\r\n", {std::string(123, 'x')}},
        {"a tab goes to the next column of 8", "ECHO a\tb\r\n", {"a  b"}},
        {"a line end across the 512-byte block boundary",
         "ECHO " + std::string(505, 'p') + "\r\nECHO NEXT\r\n",
         {std::string(123, 'p'), "NEXT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        std::string out = RunBatch(shell, row.content, "run");
        EXPECT_EQ(Echoed(out), row.echoed);
        // However the file ended, by its size, ^Z or NUL, its handle must be closed again.
        EXPECT_TRUE(shell.OpenFiles().empty());
    }
}

TEST(Batch, CrCrIsAnEmptyLineBetween) {
    DosShell shell;
    std::string out = RunBatch(shell, "ECHO A\r\rECHO B\r\n", "run");
    // The raw output is compared because the empty line shows up as a bare prompt, which Echoed
    // would not report.
    EXPECT_THAT(out, HasSubstr("C:\\ >ECHO A\rA\r\rC:\\ >\rC:\\ >ECHO B\rB\r"));
}

TEST(Batch, Parameters) {
    struct Row {
        const char* name;
        const char* typed;
        const char* line;
        std::vector<std::string> echoed;
    };
    // The typed words keep their letter case. In "%%1" the first % is dropped and the second
    // starts a new parameter, so the result is the same as for %1. A parameter with no word, such
    // as %3 after two words, becomes nothing and leaves "[]".
    const Row rows[] = {
        {"%0 to %3 of NIGHTLY A B", "nightly A B", "ECHO [%0][%1][%2][%3]", {"[nightly][A][B][]"}},
        {"a switch is a word without its slash", "nightly /X", "ECHO [%1]", {"[X]"}},
        {"commas and semicolons separate words", "nightly a,b;c", "ECHO [%1][%2][%3]", {"[a][b][c]"}},
        {"a lone % at the end is dropped", "nightly", "ECHO 100%", {"100"}},
        {"%% drops the first and starts again", "nightly A", "ECHO %%1", {"A"}},
        {"% before a letter is dropped", "nightly A", "ECHO %x%1", {"xA"}},
        {"inserted text is not read again", "nightly %1", "ECHO %1", {"%1"}},
        {"%0 is the name as typed", "\\bats\\nightly", "ECHO %0", {"\\bats\\nightly"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        shell.Write(shell.C() / "NIGHTLY.BAT", std::string(row.line) + "\r\n");
        // The same line is stored in the root and in \BATS, so a bare name and a name with a path
        // both find a file and differ just in what %0 shows.
        shell.Write(shell.C() / "BATS" / "NIGHTLY.BAT", std::string(row.line) + "\r\n");
        std::string out = shell.Run(std::string(row.typed) + "\rexit\r");
        EXPECT_EQ(Echoed(out), row.echoed);
    }
}

TEST(Batch, Labels) {
    struct Row {
        const char* name;
        std::string content;
        std::vector<std::string> echoed;
        bool labelNotFound;
    };
    // The search compares beginnings: GOTO END stops at :ENDING because that stands first, and
    // execution then falls through :END, which gives both lines. LONGLABELX and LONGLABELY both
    // shorten to LONGLABE and therefore match.
    const Row rows[] = {
        {"GOTO :END", "GOTO :END\r\nECHO SKIPPED\r\n:END\r\nECHO AFTER\r\n", {"AFTER"}, false},
        {"GOTO end, any case", "GOTO end\r\nECHO SKIPPED\r\n:End\r\nECHO AFTER\r\n", {"AFTER"}, false},
        {"the first label that begins with the word wins",
         "GOTO END\r\n:ENDING\r\nECHO AT ENDING\r\n:END\r\nECHO AT END\r\n",
         {"AT ENDING", "AT END"},
         false},
        {"only the first 8 characters count", "GOTO LONGLABELX\r\n:LONGLABELY\r\nECHO FOUND\r\n", {"FOUND"}, false},
        {"a label must start in the first column", "GOTO X\r\n :X\r\nECHO NO\r\n", {}, true},
        {"a missing label ends the batch file", "GOTO NOWHERE\r\nECHO NO\r\n", {}, true},
        {"GOTO without a word ends the batch file", "GOTO\r\nECHO NO\r\n", {}, true},
        {"label lines are neither run nor shown", ":ECHO NO\r\nECHO YES\r\n", {"YES"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        std::string out = RunBatch(shell, row.content, "run");
        EXPECT_EQ(Echoed(out), row.echoed);
        // Compared as a bool so that rows with a good label also fail if the message appears.
        EXPECT_EQ(out.find("Label not found\r") != std::string::npos, row.labelNotFound);
        EXPECT_THAT(out, Not(HasSubstr(":ECHO")));
    }
}

TEST(Batch, GotoOutsideABatchFileDoesNothing) {
    DosShell shell;
    std::string out = shell.Run("goto x\rexit\r");
    // Nothing stands between the typed line and the next prompt, so not even "Label not found" is
    // shown here.
    EXPECT_THAT(out, HasSubstr("goto x\r\rC:\\ >exit"));
}

TEST(Batch, IfConditions) {
    struct Row {
        const char* line;
        const char* result;  // what the line shows before its closing line break
    };
    // The a==A row shows that the comparison respects letter case, while the keywords are accepted
    // in either case. A condition without a command is a syntax error, and the command may itself
    // be another IF.
    const Row rows[] = {
        {"if A==A echo YES", "YES\r"},
        {"if A == A echo YES", "YES\r"},
        {"if NOT A==B echo YES", "YES\r"},
        {"if not A==A echo NO", ""},
        {"if a==A echo NO", ""},
        {"if A=B echo X", "Syntax error\r"},
        {"if A B echo X", "Syntax error\r"},
        {"if A.B==A.B echo X", "Syntax error\r"},
        {"if A==A", "Syntax error\r"},
        {"if", "Syntax error\r"},
        {"if ERRORLEVEL 1 echo X", "X\r"},
        {"if errorlevel 255 echo X", "X\r"},
        {"if ERRORLEVEL X echo X", "Syntax error\r"},
        {"if EXIST *.BAT echo X", "X\r"},
        {"if exist run.bat echo X", "X\r"},
        {"if EXIST *.XYZ echo X", ""},
        {"if NOT EXIST *.XYZ echo X", "X\r"},
        {"if EXIST sub echo X", ""},
        {"if A==A if B==B echo TWICE", "TWICE\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        DosShell shell;
        shell.Write(shell.C() / "RUN.BAT", "rem\r\n");
        // Writing a file below SUB creates the directory, which the "EXIST sub" row needs: the
        // name is there, but a directory does not count as a file.
        shell.Write(shell.C() / "SUB" / "X", "");
        std::string out = shell.Run(std::string(row.line) + "\rexit\r");
        // Skips the typed line and its CR, leaving what the command showed. The next line cuts
        // that at the following prompt; a false condition leaves just the "\r" that precedes it.
        std::string after = out.substr(out.find(row.line) + std::string(row.line).size() + 1);
        EXPECT_EQ(after.substr(0, after.find("C:\\ >")), std::string(row.result) + "\r");
    }
}

TEST(Batch, IfExistSeesOnlyWhatTheCallerMayReach) {
    DosShell shell;
    shell.Write(shell.C() / "SECRET.TXT", "x");
    shell.Write(shell.C() / "HOME" / "MINE.TXT", "x");
    std::string out = shell.Run("if exist c:\\secret.txt echo LEAK\rif exist mine.txt echo MINE\rexit\r", "C:\\HOME/L");
    // The echoed input also contains "echo LEAK", so the word is looked for with a CR on both
    // sides, which just the command's own output would have. The MINE line proves that EXIST still
    // works inside the home directory.
    EXPECT_THAT(out, Not(HasSubstr("\rLEAK\r")));
    EXPECT_THAT(out, HasSubstr("\rMINE\r"));
}

TEST(Batch, Echo) {
    DosShell shell;
    std::string out = RunBatch(shell, "ECHO  two  spaces kept\r\nECHO OFF\r\nECHO quiet\r\nECHO ON\r\nECHO loud\r\n",
                               "run", "echo off\recho\rexit\r");
    // Blanks between ECHO and its text are dropped; those inside the text stay.
    EXPECT_THAT(out, HasSubstr(">ECHO  two  spaces kept\rtwo  spaces kept\r"));
    // ECHO OFF is itself shown; after it neither prompts nor lines are.
    EXPECT_THAT(out, HasSubstr(">ECHO OFF\rquiet\r\r"));
    EXPECT_THAT(out, Not(HasSubstr("ECHO quiet")));
    EXPECT_THAT(out, HasSubstr("C:\\ >ECHO loud\rloud\r"));
    // At the prompt ECHO OFF changes nothing: the prompt still shows.
    EXPECT_THAT(out, HasSubstr("C:\\ >echo off\r\rC:\\ >echo\r\rC:\\ >exit"));
}

TEST(Batch, TheEndOfAFileRunWithEchoOffBringsThePromptBack) {
    DosShell shell;
    std::string out = RunBatch(shell, "ECHO OFF\r\nECHO inside\r\n", "run");
    // The file never turns ECHO on again, so the prompt before exit must come from the return to
    // the keyboard.
    EXPECT_THAT(out, HasSubstr(">ECHO OFF\rinside\r\rC:\\ >exit"));
}

TEST(Batch, ABatchFileStartingAnotherNeverComesBack) {
    DosShell shell;
    shell.Write(shell.C() / "SECOND.BAT", "ECHO IN SECOND\r\n");
    std::string out = RunBatch(shell, "ECHO IN FIRST\r\nSECOND\r\nECHO BACK IN FIRST\r\n", "run");
    // The second file replaces the first instead of nesting in it, so the line after SECOND is not
    // reached. The first file's handle must be gone as well.
    EXPECT_EQ(Echoed(out), (std::vector<std::string>{"IN FIRST", "IN SECOND"}));
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(Batch, NamesThatAreNoBatchFile) {
    for (const char* typed : {"nosuch", "con", "\\sub\\nosuch"}) {
        SCOPED_TRACE(typed);
        DosShell shell;
        // CON.BAT does exist, so the con row shows that the device name is refused even when a
        // file of that name could be run.
        shell.Write(shell.C() / "CON.BAT", "ECHO NO\r\n");
        std::string out = shell.Run(std::string(typed) + "\rexit\r");
        EXPECT_THAT(out, HasSubstr(std::string(typed) + "\rInvalid or Unsupported Command\r"));
    }
}

TEST(Batch, ABatchFileOutsideTheHomeDirectoryDoesNotStart) {
    DosShell shell;
    shell.Write(shell.C() / "OUT.BAT", "ECHO OUTSIDE\r\n");
    shell.Write(shell.C() / "HOME" / "IN.BAT", "ECHO INSIDE\r\n");
    std::string out = shell.Run("c:\\out\rin\rexit\r", "C:\\HOME/R");
    // The refusal reads the same as for a name that does not exist. The shell then goes on, and
    // IN.BAT runs from the home directory.
    EXPECT_THAT(out, HasSubstr("c:\\out\rInvalid or Unsupported Command\r"));
    EXPECT_EQ(Echoed(out), std::vector<std::string>{"INSIDE"});
}

// The caller types the keys while the batch file's nth line is read.
void TypeWhileReading(DosShell& shell, int line, std::string keys) {
    // The count is captured by value and lives on inside the mutable hook after this function
    // returns. AH 3Fh is the DOS read from a handle, and one such read is taken as one line. The
    // equality test makes the keys arrive once, before the line just being read has run.
    int reads = 0;
    shell.beforeDosCall = [&shell, line, keys, reads](DosRegisters& regs) mutable {
        if (regs.Ah() == 0x3F && ++reads == line) shell.Host().Type(keys, shell.Host().Now());
    };
}

TEST(Batch, CtrlCAsksWhetherToTerminate) {
    struct Row {
        const char* name;
        const char* keys;
        std::vector<std::string> echoed;
        const char* question;
    };
    // The keys arrive during the first read, yet ONE is shown in each row: the line being read
    // still runs and the question comes before the next. In the last row the blank is skipped, x
    // and ^C each bring the question back, and y ends the file, which makes three questions.
    const Row rows[] = {
        {"N goes on with the next line", "\x03n", {"ONE", "TWO", "THREE"}, "\rTerminate batch file (Y/N)? n\r"},
        {"Y ends the batch file, and a fresh prompt follows",
         "\x03Y",
         {"ONE"},
         "\rTerminate batch file (Y/N)? Y\rC:\\ >"},
        {"other letters ask again, blanks are ignored",
         "\x03 x\x03y",
         {"ONE"},
         "\rTerminate batch file (Y/N)? x\rTerminate batch file (Y/N)? ^C\rTerminate batch file (Y/N)? y\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        TypeWhileReading(shell, 1, row.keys);
        std::string out = RunBatch(shell, "ECHO ONE\r\nECHO TWO\r\nECHO THREE\r\n", "run", "");
        EXPECT_EQ(Echoed(out), row.echoed);
        EXPECT_THAT(out, HasSubstr(row.question));
        EXPECT_TRUE(shell.OpenFiles().empty());
    }
}

TEST(Batch, CtrlCAndYUnderEchoOffShowOnePrompt) {
    DosShell shell;
    TypeWhileReading(shell, 2, "\x03Y");
    std::string out = RunBatch(shell, "ECHO OFF\r\nECHO ONE\r\nECHO TWO\r\n", "run", "");
    EXPECT_THAT(out, ::testing::EndsWith("\rTerminate batch file (Y/N)? Y\rC:\\ >"));
}

TEST(Batch, AGotoLoopRunsUntilCtrlCAndY) {
    DosShell shell;
    TypeWhileReading(shell, 40, "\x03y");
    std::string out = RunBatch(shell, ":TOP\r\nECHO ROUND\r\nGOTO TOP\r\n", "run", "");
    std::vector<std::string> echoed = Echoed(out);
    // The bound is loose because the 40 reads are shared by the label, ECHO and GOTO lines. The
    // loop has no exit of its own, so the test finishes because ^C is noticed between lines.
    EXPECT_GT(echoed.size(), 5u);
    EXPECT_THAT(out, HasSubstr("Terminate batch file (Y/N)? y\r"));
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(Batch, CtrlCAtPauseAsksBeforeTheNextLine) {
    DosShell shell;
    std::string out = RunBatch(shell, "PAUSE\r\nECHO AFTER\r\n", "run", "\x03n");
    // ^C ends the pause and is shown there, but the question waits until PAUSE has finished its
    // line. The n then lets ECHO AFTER run.
    EXPECT_THAT(out, HasSubstr("Strike a key when ready . . . ^C\r\rTerminate batch file (Y/N)? n\r"));
    EXPECT_EQ(Echoed(out), std::vector<std::string>{"AFTER"});
}

TEST(Batch, PauseWaitsForAnyKey) {
    DosShell shell;
    std::string out = shell.Run("pause\rqexit\r");
    // The q is used up by the pause; otherwise the next command would read "qexit".
    EXPECT_THAT(out, HasSubstr("pause\rStrike a key when ready . . . \r\rC:\\ >exit"));
}

TEST(Batch, OneShotModeRunsTheBatchFileToItsEndAndReturns) {
    DosShell shell;
    shell.Write(shell.C() / "NIGHTLY.BAT", "ECHO FIRST %1\r\nECHO SECOND\r\n");
    shell.Host().Type("echo typed\r", 0);
    shell.Session().Invoke("NIGHTLY X/B");
    std::string out = shell.Host().Output();
    EXPECT_EQ(Echoed(out), (std::vector<std::string>{"FIRST X", "SECOND"}));
    EXPECT_THAT(out, Not(HasSubstr("typed")));
    // "echo typed" and its CR are 11 keys, so none of the waiting input was read: one-shot mode
    // takes its commands from the file alone.
    EXPECT_EQ(shell.Host().KeysLeft(), 11u);
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(Batch, TheBatchFileIsClosedWhileAHostFunctionRunsAndGoesOnAfter) {
    DosShell shell;
    // Starts at a value no check expects, so the test also fails if the host function is never
    // called.
    size_t openDuring = 99;
    shell.Host().hostFunction = [&](uint16_t, const uint8_t*) {
        openDuring = shell.OpenFiles().size();
        return true;
    };
    std::string out = RunBatch(shell, "ECHO BEFORE\r\nDOVORN 10\r\nECHO AFTER\r\n", "run");
    EXPECT_EQ(openDuring, 0u);
    // AFTER can be shown only if reading resumes at the line behind DOVORN, although the file was
    // closed in between.
    EXPECT_EQ(Echoed(out), (std::vector<std::string>{"BEFORE", "AFTER"}));
}

TEST(Batch, AReadFailureIsReportedAndEndsTheBatchFile) {
    DosShell shell;
    int reads = 0;
    shell.beforeDosCall = [&](DosRegisters& regs) {
        // The second line's read is refused.
        if (regs.Ah() == 0x3F && ++reads == 2) regs.SetAh(0xFF);
    };
    // The leading space answers "Press Any Key"; without it the e of exit would be used up there.
    std::string out = RunBatch(shell, "ECHO ONE\r\nECHO TWO\r\n", "run", " exit\r");
    EXPECT_THAT(out, HasSubstr("\r\r*** Invalid Function Number\r\r- Press Any Key -"));
    EXPECT_EQ(Echoed(out), std::vector<std::string>{"ONE"});
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(Batch, ACallerDroppingDuringABatchFileLeavesItClosed) {
    DosShell shell;
    // No key follows the command, so the input ends at PAUSE with a line still unread, and the
    // file must be closed on that way out too.
    std::string out = RunBatch(shell, "ECHO ONE\r\nPAUSE\r\nECHO TWO\r\n", "run", "");
    EXPECT_THAT(out, HasSubstr("Strike a key when ready"));
    EXPECT_TRUE(shell.OpenFiles().empty());
}

}  // namespace
}  // namespace kesto::testing
