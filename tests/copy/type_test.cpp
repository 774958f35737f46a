// TYPE: tabs, line ends, ^Z, the pager and the refusals, as the caller sees
// them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "copy/dos_shell.h"
#include "frame/session.h"
#include "shell/copy/copy_state.h"

namespace kesto::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What the command printed: the output after its echoed line, up to the
// next prompt.
std::string Shown(const std::string& output, const std::string& command) {
    size_t at = output.find(command + "\r");
    if (at == std::string::npos) return "<command not echoed>";
    std::string rest = output.substr(at + command.size() + 1);
    size_t prompt = rest.find("C:\\ >");
    return prompt == std::string::npos ? rest : rest.substr(0, prompt);
}

// Lines whose last CR is the last byte of TYPE's first read, and its LF the
// first of the second.
static_assert(79 + 2 + 767 * 80 == kFileChunkSize + 1);
std::string ChunkEdgeText() {
    std::string text = std::string(79, 'a') + "\r\n";
    for (int i = 0; i < 767; ++i) text += std::string(78, 'b') + "\r\n";
    return text + "end\r\n";
}
std::string ChunkEdgeShown() {
    std::string shown = std::string(79, 'a') + "\r";
    for (int i = 0; i < 767; ++i) shown += std::string(78, 'b') + "\r";
    return shown + "end\r\r";
}

// Lines of every length up to two blocks, some with blanks before their
// line end, so that the end falls on every place of a block.
std::string EveryLineLength() {
    std::string text;
    for (size_t n = 0; n < 34; ++n) text += std::string(n, 'y') + (n % 3 == 0 ? "  " : "") + "\r\n";
    return text;
}
std::string EveryLineLengthShown() {
    std::string shown;
    for (size_t n = 0; n < 34; ++n) shown += std::string(n, 'y') + "\r";
    return shown + "\r";
}

TEST(Type, TextFormats) {
    struct Row {
        const char* name;
        std::string content;
        std::string shown;
    };
    const Row rows[] = {
        {"a tab at column 3 fills to column 8", "abc\td\r\n", "abc     d\r\r"},
        {"a tab at column 0 is eight blanks", "\tx\r\n", "        x\r\r"},
        {"tabs count from the last line end", "a\r\nbcdefghij\tk\r\n", "a\rbcdefghij       k\r\r"},
        {"line feeds are dropped", "one\ntwo\r\n", "onetwo\r\r"},
        {"the text ends at its first ^Z", "one\r\ntwo\x1athree\r\n", "one\rtwo\r"},
        {"a last line without a line end is shown", "end", "end\r"},
        {"bytes the host cannot send show as a period",
         std::string("a\x80"
                     "b\0c\r\n",
                     7),
         "a.b.c\r\r"},
        {"the PC's other bytes go as they are", "\x01\xb3 box \xc4\x7f\r\n", "\x01\xb3 box \xc4\x7f\r\r"},
        {"a line longer than 256 characters goes on in the next part", std::string(300, 'x') + "\x01y\r\n",
         std::string(300, 'x') + "\x01y\r\r"},
        {"a full line followed by its line end", std::string(256, 'z') + "\r\n", std::string(256, 'z') + "\r\r"},
        {"a line one short of full and its line end", std::string(255, 'y') + "\r\n", std::string(255, 'y') + "\r\r"},
        {"a line end without its line feed", "one\rtwo\r\n", "one\rtwo\r\r"},
        {"a line feed that comes in the next read", ChunkEdgeText(), ChunkEdgeShown()},
        {"a line end at every place of a block", EveryLineLength(), EveryLineLengthShown()},
        {"blanks before a line end are not sent", "abc   \r\n   \r\n", "abc\r\r\r"},
        {"a form feed inside a line ends a piece of it", "ab\fcd\fe\r\n", "ab\fcd\fe\r\r"},
        {"blanks before a form feed are not sent", "ab  \f  cd \r\n", "ab\f  cd\r\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        shell.Write(shell.C() / "A.TXT", row.content);
        std::string out = shell.Run("type a.txt\rexit\r");
        EXPECT_EQ(Shown(out, "type a.txt"), row.shown);
        EXPECT_TRUE(shell.OpenFiles().empty());
    }
}

// The host gets TYPE's text as the printing routines cut it: a piece for
// each line break or form feed, without the blanks before it, then the rest
// of the line as a last piece even when it is empty, each ending in 0x80.
TEST(Type, HandsTheHostAPieceForEachLineBreakAndFormFeed) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", "ab  \fcd\r\nend");
    shell.Run("type a.txt\rexit\r");
    const std::vector<Piece>& pieces = shell.Host().Pieces();
    auto first = std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.text == "ab\f"; });
    ASSERT_GE(pieces.end() - first, 5);
    std::vector<std::string> sent;
    for (auto p = first; p != first + 5; ++p) {
        sent.push_back((p->fromHost ? "host " : "") + p->text + (p->terminator == 0x80 ? "|80" : "|00"));
    }
    // The last, the host's empty prompt, ends the hooked output.
    EXPECT_EQ(sent, (std::vector<std::string>{"ab\f|80", "cd\r|80", "|80", "end|80", "host |80"}));
}

TEST(Type, Refusals) {
    struct Row {
        const char* name;
        const char* command;
        const char* message;
    };
    const Row rows[] = {
        // A message ending in a line break, then the line end: an empty line.
        {"nothing to type", "type", "Invalid number of parameters\r\r\r"},
        {"a delimiter after the name", "type,a.txt", "Invalid parameter\r\r"},
        {"a wildcard", "type *.txt", "Invalid parameter\r\r"},
        {"two names", "type a.txt b.txt", "Invalid parameter\r\r"},
        {"the console", "type con", "File not found\r\r"},
        {"a missing file", "type nosuch.txt", "File not found\r\r"},
        {"a directory", "type sub", "File not found\r\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        shell.Write(shell.C() / "A.TXT", "text\r\n");
        shell.Write(shell.C() / "SUB" / "X.TXT", "x");
        std::string out = shell.Run(std::string(row.command) + "\rexit\r");
        EXPECT_EQ(Shown(out, row.command), row.message);
    }
}

std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(Type, PagerStopsAfterEachPageAndStartsTheNextWithAFormFeed) {
    struct Row {
        const char* name;
        uint8_t more;
        int pageLines;
    };
    const Row rows[] = {
        {"More not set: 23 lines", 0, 23},
        {"More set to 10", 10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        shell.Session().SetCallerByte(caller::kMore, row.more);
        shell.Write(shell.C() / "A.TXT", Lines(2 * row.pageLines + 1));
        std::string out = shell.Run("type a.txt /p\r  exit\r");
        std::string shown = Shown(out, "type a.txt /p");
        std::string page1 = "\f" + Lines(row.pageLines);
        std::string expected;
        for (char& c : page1)
            if (c != '\n') expected += c;
        std::string page2;
        for (int i = row.pageLines + 1; i <= 2 * row.pageLines; ++i) page2 += "line " + std::to_string(i) + "\r";
        expected += "-more- \f" + page2 + "-more- \f" + "line " + std::to_string(2 * row.pageLines + 1) + "\r\r";
        EXPECT_EQ(shown, expected);
    }
}

TEST(Type, CtrlCAtTheMorePromptEndsTheListing) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", Lines(40));
    std::string out = shell.Run(
        "type a.txt /p\r\x03"
        "exit\r");
    std::string shown = Shown(out, "type a.txt /p");
    EXPECT_THAT(shown, HasSubstr("line 23\r-more- ^C\r"));
    EXPECT_THAT(shown, Not(HasSubstr("line 24")));
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(Type, CtrlCWhileTheTextIsSentInterruptsIt) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", Lines(3000));
    shell.Host().Type("type a.txt\r");
    shell.beforeDosCall = [&](DosRegisters& regs) {
        // ^C arrives while the first chunk is being shown.
        if (regs.Ah() == 0x3F) shell.Host().TypeDuringOutput("\x03");
    };
    std::string out = shell.Run("exit\r");
    EXPECT_THAT(out, HasSubstr("^C\r"));
    EXPECT_THAT(out, Not(HasSubstr("line 3000")));
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(Type, CallerDroppingAtTheMorePromptLeavesNoFileOpen) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", Lines(40));
    std::string out = shell.Run("type a.txt /p\r");
    EXPECT_THAT(out, HasSubstr("-more- "));
    EXPECT_TRUE(shell.OpenFiles().empty());
}

// TYPE once read 4 KiB per DOS call; it reads as COPY does, in large chunks.
TEST(Type, ReadsTheFileInLargeChunks) {
    DosShell shell;
    shell.Write(shell.C() / "A.TXT", Lines(40000));  // about 400 KB
    int reads = 0;
    shell.beforeDosCall = [&](DosRegisters& regs) {
        if (regs.Ah() == 0x3F) ++reads;
    };
    std::string out = shell.Run("type a.txt\rexit\r");
    EXPECT_THAT(out, HasSubstr("line 40000"));
    EXPECT_LE(reads, 10);
}

}  // namespace
}  // namespace kesto::testing
