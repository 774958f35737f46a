/*
 * Runs tools on the lines of a ScriptedHost and checks that lines stay apart, that waits end on
 * time and that a drop leaves nothing behind. A test first scripts keys and drops by tick and
 * starts the tools, then Run plays it all out. Results are read from the screens, the host's
 * shared state or globals the tools fill in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "frame/session.h"
#include "module/module_session.h"
#include "support/scripted_host.h"
#include "termio/output.h"

namespace kesto {
namespace {

using testing::ScriptedHost;
using testing::ScriptedHostOptions;

// Echoes keys until "q", printing each as a message.
void EchoTool(ModuleSession& s) {
    for (;;) {
        uint8_t key = static_cast<uint8_t>(s.host.ReadKey());
        // Returns before printing, so the q never shows on a screen.
        if (key == 'q') return;
        // The zero ends the text; the return seen on the screens is not part of it.
        uint8_t text[3] = {'>', key, 0};
        PrintData(s, text);
    }
}

TEST(HostLines, TwoLinesRunSeparateInvocationsWithTheirOwnKeys) {
    ScriptedHost h;
    h.Type(1, "ab", 10);
    h.Type(2, "xy", 5);
    h.Type(1, "q", 20);
    h.Type(2, "q", 30);
    h.RunModule(1, "", &EchoTool);
    h.RunModule(2, "", &EchoTool);
    h.Run();
    EXPECT_EQ(h.Screen(1), ">a\r>b\r");
    EXPECT_EQ(h.Screen(2), ">x\r>y\r");
    EXPECT_FALSE(h.Aborted(1));
    EXPECT_FALSE(h.Aborted(2));
}

TEST(HostLines, LineFeedFlagAddsLfAfterEveryCr) {
    ScriptedHostOptions options;
    options.terminalFlags = 0x40;
    ScriptedHost h(options);
    h.Type(1, "kq");
    h.RunModule(1, "", &EchoTool);
    h.Run();
    EXPECT_EQ(h.Screen(1), ">k\r\n");
}

int afterDrop = 0;
int abortHookCalls = 0;
void CountAbort(ShellSession&) { ++abortHookCalls; }
void ToolThatWaits(ModuleSession& s) {
    s.state.shell.shell.abortHook = &CountAbort;
    s.shared.userlogEditLock = static_cast<uint8_t>(s.LineNumber() + 1);
    s.host.SetTimer(1000);
    // The drop at tick 50 comes long before the timer at 1000, so this wait unwinds and the lines
    // below it do not run.
    s.host.WaitForEvent(EventCode::KeyOrTimer);
    s.host.ReadKey();
    ++afterDrop;
}

TEST(HostLines, ADroppedCallerUnwindsAndAbortReleasesTheLine) {
    ScriptedHost h;
    afterDrop = 0;
    abortHookCalls = 0;
    h.DropAt(3, 50);
    h.RunModule(3, "", &ToolThatWaits);
    h.Run();
    EXPECT_TRUE(h.Aborted(3));
    EXPECT_EQ(afterDrop, 0) << "nothing after the interrupted call runs";
    EXPECT_EQ(abortHookCalls, 1);
    EXPECT_EQ(h.Host().GetModule().Shared().userlogEditLock, 0);
    EXPECT_EQ(h.Host().GetModule().Shared().inModuleFlags[3], 0);
    EXPECT_EQ(h.Now(), 50u);
}

uint64_t wokeAt = 0;
void TimerTool(ModuleSession& s) {
    s.host.SetTimer(40);
    s.host.WaitForEvent(EventCode::KeyOrTimer);
    // The header holds a far pointer to the tick counter, not the count, so it takes two reads.
    wokeAt = static_cast<uint64_t>(s.memory.Dword(s.memory.Far(s.Header(header::kTickCounterPtr))));
}

TEST(HostLines, TimerEndsTheWaitAndTheTickCounterFollows) {
    ScriptedHost h;
    h.RunModule(1, "", &TimerTool);
    h.Run();
    EXPECT_EQ(wokeAt, 40u);
}

void SavePrompt(ModuleSession& s) { std::memcpy(s.state.shell.promptText, "$n$g", 5); }
uint8_t prompt[8];
void ReadPrompt(ModuleSession& s) { std::memcpy(prompt, s.state.shell.promptText, sizeof prompt); }

TEST(HostLines, StoredPromptSurvivesARestartOfTheHost) {
    testing::TempDir data;
    std::filesystem::path store;
    {
        ScriptedHost h;
        h.RunModule(1, "", &SavePrompt);
        h.Run();
        store = h.DataDir().Path() / "userdata";
        // Copied while the first host still exists, and put into the second host's directory
        // before its module starts, since an invocation loads the prompt on its way in.
        std::filesystem::copy(store, data.Path() / "userdata");
    }
    ScriptedHost h2;
    std::filesystem::copy(data.Path() / "userdata", h2.DataDir().Path() / "userdata");
    h2.RunModule(1, "", &ReadPrompt);
    h2.Run();
    EXPECT_STREQ(reinterpret_cast<const char*>(prompt), "$n$g");
}

uint8_t* otherData = nullptr;
void LookAtLineTwo(ModuleSession& s) {
    otherData = s.host.SwitchLineContext(2);
    // Switches back to its own line before returning; the test expects no context violations.
    s.host.SwitchLineContext(s.LineNumber());
}

TEST(HostLines, SwitchLineContextReachesOnlyLinesInsideTheModule) {
    ScriptedHost h;
    otherData = reinterpret_cast<uint8_t*>(1);
    h.RunModule(1, "", &LookAtLineTwo);
    h.Run();
    EXPECT_EQ(otherData, nullptr);
    EXPECT_EQ(h.Host().Services(1).contextViolations, 0);
}

}  // namespace
}  // namespace kesto
