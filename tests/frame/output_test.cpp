/*
 * Checks how text is cut into pieces on its way to the caller, and how a typed key breaks off a
 * listing. The tests print through a TestSession and compare what the host recorded, a piece being
 * its text and a terminator. In these expectations 0x80 marks a line end or a prompt and 0x00
 * closes a message. The interruption tests queue keys first, then run a tool that prints with or
 * without an output hook.
 */
#include <gtest/gtest.h>

#include "frame/module_header.h"
#include "module/module_session.h"
#include "support/test_session.h"
#include "termio/output.h"

namespace kesto {
namespace {

using testing::Piece;
using testing::TestSession;

std::vector<std::pair<std::string, uint8_t>> Sent(TestSession& t) {
    std::vector<std::pair<std::string, uint8_t>> out;
    for (const Piece& p : t.host().Pieces()) out.emplace_back(p.text, p.terminator);
    return out;
}

TEST(PrintConst, SplitsIntoPiecesAndTrimsBlanksBeforeLineEnds) {
    using Pieces = std::vector<std::pair<std::string, uint8_t>>;
    struct Row {
        const char* name;
        const char* text;
        Pieces expected;
    };
    // In the first row the three blanks are dropped, "Hello\r" goes out with 0x80, and the end of
    // the text adds an empty piece with 0x00. In the second row the closing \x80 itself becomes
    // the terminator, which is why the blank before it survives.
    const Row rows[] = {
        {"blanks before a line break go", "Hello   \r", {{"Hello\r", 0x80}, {"", 0x00}}},
        {"a prompt keeps its blank", "Search For? \x80", {{"Search For? ", 0x80}}},
        {"a message loses its blanks", "Done   ", {{"Done", 0x00}}},
        {"a line of blanks is a bare break", "   \r", {{"\r", 0x80}, {"", 0x00}}},
        {"two lines are two pieces", "One\rTwo", {{"One\r", 0x80}, {"Two", 0x00}}},
        {"a banner ending in a break has an empty final piece",
         "Banner\r\r",
         {{"Banner\r", 0x80}, {"\r", 0x80}, {"", 0x00}}},
        {"form feed ends a piece too", "  \x0cText", {{"\x0c", 0x80}, {"Text", 0x00}}},
        {"blanks inside a line stay", "A  B\r", {{"A  B\r", 0x80}, {"", 0x00}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSession t;
        PrintConst(t.session(), row.text);
        EXPECT_EQ(Sent(t), row.expected);
    }
}

TEST(PrintConst, SplitsALineLongerThanTheStagingBuffer) {
    TestSession t;
    std::string text(5000, 'x');
    PrintConst(t.session(), text.c_str());
    // Where the cuts fall is left open: only the size limit, the rejoined text and the final
    // terminator are fixed.
    std::string joined;
    for (const Piece& p : t.host().Pieces()) {
        EXPECT_LT(p.text.size(), size_t{kStagingBufferSize});
        joined += p.text;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(t.host().Pieces().back().terminator, 0x00);
}

TEST(PrintChar, SendsOneCharacterAsAPrompt) {
    TestSession t;
    PrintChar(t.session(), 'Z');
    PrintNewLine(t.session());
    PrintBackspace(t.session());
    // A new line makes two pieces, and its empty second one carries 0x80, not the 0x00 that ends a
    // PrintConst message.
    EXPECT_EQ(Sent(t),
              (std::vector<std::pair<std::string, uint8_t>>{{"Z", 0x80}, {"\r", 0x80}, {"", 0x80}, {"\b", 0x80}}));
}

TEST(ClearScreen, FormFeedWithoutAnsi) {
    TestSession t;
    t.SetCallerByte(caller::kTerminalFlags, 0);
    ClearScreen(t.session());
    EXPECT_EQ(t.host().Output(), "\x0c");
}

// A listing with a Ctrl-C hook: counts the lines it got out and where it resumed.
int linesPrinted = 0;
int resumedAt = -1;
void HookedListing(ModuleSession& s) {
    InstallOutputHook(s, &CtrlCHook);
    try {
        for (int i = 0; i < 5; ++i) {
            PrintConst(s, "line\r");
            // Counted after the print returns, so a line whose print is interrupted does not
            // count.
            ++linesPrinted;
        }
        // Skipped when the print throws. The test still expects the hook and the callback word to
        // be cleared then, so the interruption has to undo them itself.
        EndHookedOutput(s);
    } catch (const OutputInterrupted& interrupted) {
        resumedAt = interrupted.resumePoint;
        PrintConst(s, "^C");
    }
}

TEST(OutputInterruption, CtrlCEndsAHookedListingOtherKeysDoNot) {
    struct Row {
        const char* name;
        const char* keys;
        int lines;
        bool interrupted;
    };
    const Row rows[] = {
        {"Ctrl-C", "\x03", 0, true}, {"another key", "x", 5, false}, {"x then Ctrl-C", "x\x03", 0, true}};
    // In the last row the x is passed over and the Ctrl-C behind it still stops the first print,
    // hence 0 lines and not 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSession t;
        linesPrinted = 0;
        resumedAt = -1;
        t.host().TypeDuringOutput(row.keys);
        t.Invoke("", &HookedListing);
        EXPECT_EQ(linesPrinted, row.lines);
        EXPECT_EQ(resumedAt != -1, row.interrupted);
        EXPECT_EQ(t.memory().Word(t.session().Header(header::kOutputCallback)), 0);
        EXPECT_EQ(t.state().output.outputHook, nullptr);
        if (row.interrupted) {
            // The "^C" printed from the catch block must get out whole, though the listing was
            // just broken off.
            EXPECT_EQ(t.host().Pieces().back().text, "^C");
        }
    }
}

void UnhookedPrint(ModuleSession& s) { PrintConst(s, "plain\r"); }

TEST(OutputInterruption, NoCallbackWithoutAHook) {
    TestSession t;
    // The same key that ends a hooked listing is waiting here, yet without a hook the line goes
    // out.
    t.host().TypeDuringOutput("\x03");
    t.Invoke("", &UnhookedPrint);
    EXPECT_EQ(t.host().Pieces()[0].text, "plain\r");
    EXPECT_EQ(t.memory().Word(t.session().Header(header::kOutputCallback)), 0);
}

}  // namespace
}  // namespace kesto
