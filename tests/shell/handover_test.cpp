// CONSOLE, EDIT and ULEDIT: the shell's own checks, the hand-over to the
// tool and the way back to the loop.
#include <gtest/gtest.h>

#include <string>

#include "module/tool_dispatch.h"
#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

// Starts with a form feed. Tests compare it with the tail of the output, since the tool's own text
// and the host's clear-screen text come first.
constexpr char kBanner[] =
    "\fVORN Online Restricted DOS Emulator Version 1.2a...\r"
    "Type EXIT to return to VORN (? for HELP)\r\r";

// What the recording tools were called with. The start values of consoleStart and editorFlags
// differ from what the shell is expected to pass, so a call that stored nothing would fail the
// checks.
struct Calls {
    int console = 0;
    ToolStart consoleStart = ToolStart::FromOptData;
    int editor = 0;
    uint8_t editorFlags = 0xFF;
    std::string editorArgument;
    int userlog = 0;
};
// Lives at namespace scope because the lambdas in kTools capture nothing. SetUp resets it before
// each test.
Calls calls;

const ToolEntries kTools = {
    [](IoSession& s, ToolStart start) {
        ++calls.console;
        calls.consoleStart = start;
        // A visible mark, so a test can check that the console's text comes before the banner.
        static const uint8_t kDrawn[] = "[console]";
        s.host.PrintText(kDrawn);
    },
    [](IoSession&, uint8_t flags, const uint8_t* name) {
        ++calls.editor;
        calls.editorFlags = flags;
        calls.editorArgument = reinterpret_cast<const char*>(name);
        // True stands for an editor that ended as asked, after which the shell shows its banner
        // again.
        return true;
    },
    [](IoSession&) {
        ++calls.userlog;
        // False stands for a refusal. ULEDIT then prints one line break, no banner, and the loop
        // goes on with Continue.
        return false;
    },
};

class HandoverTest : public ShellFixture {
protected:
    void SetUp() override {
        calls = Calls{};
        // Empty text grants all rights, so no command here is turned away for lack of one.
        Enter("");
        State().shell.tools = &kTools;
    }
};

TEST_F(HandoverTest, ConsoleNeedsGraphicsThenAnsi) {
    // ANSI is on and graphics is off, so the message has to name graphics.
    Ts().SetCallerByte(caller::kTerminalFlags, caller::kAnsiBit);
    EXPECT_EQ(Run("console").output, "IBM graphics characters must be enabled to use remote console!\r");
    EXPECT_EQ(calls.console, 0);
}

TEST_F(HandoverTest, ConsoleOnAnOlderHostGoesByTheAnsiFlag) {
    // With this layout, graphics without ANSI is refused. ConsoleRunsThenTheBannerComesBack sets
    // the same flag on the fixture's own layout and gets its console.
    S().shared.layout.layoutVariant = 0;
    Ts().SetCallerByte(caller::kTerminalFlags, caller::kGraphicsBit);
    ShellRun run = Run("console");
    EXPECT_EQ(run.output, "ANSI terminal emulation must be enabled to use remote console!\r");
    EXPECT_EQ(run.next, Next::Continue);
    EXPECT_EQ(calls.console, 0);
}

TEST_F(HandoverTest, ConsoleRunsThenTheBannerComesBack) {
    Ts().SetCallerByte(caller::kTerminalFlags, caller::kGraphicsBit);
    ShellRun run = Run("console");
    EXPECT_EQ(calls.console, 1);
    EXPECT_EQ(calls.consoleStart, ToolStart::FromShell);
    EXPECT_EQ(run.next, Next::ContinueQuietly);
    // The host's clear-screen text follows the console, then the banner.
    ASSERT_EQ(run.output.rfind("[console]", 0), 0u);
    // Compares the last characters of the output, as many as the banner has. What the host prints
    // in between stays open.
    EXPECT_EQ(run.output.substr(run.output.size() - std::string(kBanner).size()), kBanner);
}

TEST_F(HandoverTest, EditGetsTheArgumentsAndNoFlags) {
    ShellRun run = Run("edit notes.txt /w");
    EXPECT_EQ(calls.editor, 1);
    EXPECT_EQ(calls.editorFlags, 0);
    // The editor reads its switches from the arguments itself.
    EXPECT_EQ(calls.editorArgument, "notes.txt /w");
    EXPECT_EQ(run.next, Next::ContinueQuietly);
    // An editor that ended as asked gives the screen back to the banner.
    EXPECT_EQ(run.output.substr(run.output.size() - std::string(kBanner).size()), kBanner);
}

TEST_F(HandoverTest, UlEditComesBackWithALineBreakEvenWhenRefused) {
    ShellRun run = Run("uledit");
    EXPECT_EQ(calls.userlog, 1);
    EXPECT_EQ(run.output, "\r");
    EXPECT_EQ(run.next, Next::Continue);
}

TEST_F(HandoverTest, ToolsThisBuildLacksAreSkippedSilently) {
    // A build without the other tools: every entry null.
    static constexpr ToolEntries kNoTools = {};
    State().shell.tools = &kNoTools;
    // Both flags are on, so the console command passes its own checks and the silence comes from
    // the null entry.
    Ts().SetCallerByte(caller::kTerminalFlags, caller::kGraphicsBit | caller::kAnsiBit);
    for (const char* line : {"console", "edit x.txt", "uledit"}) {
        SCOPED_TRACE(line);
        ShellRun run = Run(line);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.next, Next::ContinueQuietly);
    }
}

TEST_F(HandoverTest, TheBuiltInConsoleRunsUntilEsc) {
    State().shell.tools = &BuiltInTools();
    Ts().SetCallerByte(caller::kTerminalFlags, caller::kGraphicsBit | caller::kAnsiBit);
    // Esc is typed ahead; without it the console would have no key to end on.
    ShellRun run = Run("console", "\x1b");
    EXPECT_NE(run.output.find("KESTO Console Monitor"), std::string::npos);
    EXPECT_EQ(run.next, Next::ContinueQuietly);
    // Two mode changes are expected, 6 and then 0, so the terminal is not left in mode 6.
    EXPECT_EQ(Ts().host().terminalModes, (std::vector<uint8_t>{6, 0}));
}

}  // namespace
}  // namespace kesto::testing
