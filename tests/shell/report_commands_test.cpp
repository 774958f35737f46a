// WHO, FILES and MEMORY from the shell: the hand-over to the reports and
// the way back to the loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/tool_dispatch.h"
#include "shell/shell_fixture.h"

namespace kesto::testing {
namespace {

class ReportCommandsTest : public ShellFixture {
protected:
    void SetUp() override {
        Enter("");
        // The real tools run here, not recording ones, so the tests see the reports' own output.
        State().shell.tools = &BuiltInTools();
    }
};

TEST_F(ReportCommandsTest, WhoAsksTheHostForItsListEachTime) {
    std::vector<std::string> calls;
    // Stands in for the host and notes each function number with its parameter text. It prints no
    // list, which is why the command's output is a single line break.
    Ts().host().hostFunction = [&](uint16_t function, const uint8_t* parameter) {
        calls.push_back(std::to_string(function) + " " + reinterpret_cast<const char*>(parameter));
        return true;
    };
    // Two rounds, because a list kept from the first would leave just one entry in calls.
    for (int i = 0; i < 2; ++i) {
        ShellRun run = Run("who");
        EXPECT_EQ(run.next, Next::Continue);
        EXPECT_EQ(run.output, "\r");
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"50 /0", "50 /0"}));
}

TEST_F(ReportCommandsTest, FilesLeftWithControlCIsABreak) {
    ShellRun run = Run("files", "\x03");
    EXPECT_EQ(run.next, Next::Continue);
    // Control-C ends the report and is also remembered as a break, though the loop still goes on
    // with Continue.
    EXPECT_TRUE(State().shell.breakSeen);
    EXPECT_NE(run.output.find("CON"), std::string::npos) << run.output;

    // Cleared by hand, so the check after the second run shows whether an ordinary key sets it.
    State().shell.breakSeen = false;
    Run("files", "x");
    EXPECT_FALSE(State().shell.breakSeen);
}

TEST_F(ReportCommandsTest, MemoryShowsTheReport) {
    ShellRun run = Run("memory");
    EXPECT_EQ(run.next, Next::Continue);
    // The report must begin with a form feed. The count of 17 is the 16 ports plus the local
    // console.
    EXPECT_EQ(run.output.rfind("\x0CSystem configured for 17 users:  16 ports + local console\r", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("Total Expanded Memory      = "), std::string::npos);
}

}  // namespace
}  // namespace kesto::testing
