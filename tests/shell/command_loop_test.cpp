// The command loop as the caller meets it: banner, prompt, typed lines,
// ^C at the prompt, EXIT, and the one-shot command line of /B.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

// Runs the whole shell through Invoke, which takes the command tail and the keys the caller types,
// and compares the complete output, echo included. A line break is a single \r, so \r\r leaves a
// blank line. Keys still waiting at the end show where the shell stopped reading.
constexpr char kBanner[] =
    "\fVORN Online Restricted DOS Emulator Version 1.2a...\r"
    "Type EXIT to return to VORN (? for HELP)\r\r";
constexpr char kVersion[] =
    "\rVORN Online DOS Emulator Version 1.21\r"
    "Running on VORN Version 2.3M[16], DOS Version 6.22\r";

class CommandLoopTest : public ShellFixture {
protected:
    void SetUp() override { MakeDirC("BBS"); }
};

TEST_F(CommandLoopTest, BannerPromptCommandAndExit) {
    std::string out = Invoke("C:\\BBS/S", "ver\rexit\r");
    EXPECT_EQ(out, std::string(kBanner) + "C:\\BBS >ver\r" + kVersion + "\rC:\\BBS >exit\r");
    EXPECT_EQ(Ts().host().KeysLeft(), 0u);
}

TEST_F(CommandLoopTest, CtrlCAtThePromptShowsItAndPromptsAgain) {
    // The literal is split because a hex escape takes in all hex digits after it: \x03e would be
    // the one character 0x3E.
    std::string out = Invoke("C:\\BBS/S",
                             "di\x03"
                             "exit\r");
    EXPECT_EQ(out, std::string(kBanner) + "C:\\BBS >di^C\r\rC:\\BBS >exit\r");
}

TEST_F(CommandLoopTest, RefusedCommandPromptsWithoutABlankLine) {
    std::string out = Invoke("C:\\BBS/L", "cd ..\rexit\r");
    EXPECT_EQ(out, std::string(kBanner) + "C:\\BBS >cd ..\rInvalid or Unsupported Command\r\rC:\\BBS >exit\r");
}

TEST_F(CommandLoopTest, ClsShowsTheBannerAgain) {
    std::string out = Invoke("C:\\BBS/S", "cls\rexit\r");
    EXPECT_EQ(out, std::string(kBanner) + "C:\\BBS >cls\r" + kBanner + "C:\\BBS >exit\r");
}

TEST_F(CommandLoopTest, OneShotRunsItsLineAndReturnsAtThePrompt) {
    std::string out = Invoke("VER /B", "dir\r");
    EXPECT_EQ(out, std::string(kVersion) + "\rC:\\ >");
    // The four characters of "dir\r" are still waiting, so the prompt was shown but never read
    // from.
    EXPECT_EQ(Ts().host().KeysLeft(), 4u);
}

TEST_F(CommandLoopTest, OneShotKeepsTheBlanksOfItsLine) {
    std::string out = Invoke("PROMPT  [$p] /B", "");
    // The blank between ] and /B belongs to the prompt text, which is why the output ends in a
    // blank.
    EXPECT_EQ(out, "\r[C:\\] ");
}

TEST_F(CommandLoopTest, PromptIsKeptForTheNextVisit) {
    Invoke("C:\\BBS/S", "prompt $p$g\rexit\r");
    // The second visit shows no blank before >, unlike the default prompt, so the setting outlived
    // the first.
    std::string out = Invoke("C:\\BBS/S", "exit\r");
    EXPECT_EQ(out, std::string(kBanner) + "C:\\BBS>exit\r");
}

TEST_F(CommandLoopTest, CallerWhoDropsEndsTheShell) {
    std::string out = Invoke("C:\\BBS/S", "ver\r");
    // The keys run out after VER, so the shell prints one more prompt and returns instead of
    // waiting.
    EXPECT_EQ(out, std::string(kBanner) + "C:\\BBS >ver\r" + kVersion + "\rC:\\BBS >");
}

}  // namespace
}  // namespace kesto::testing
