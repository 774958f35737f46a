/*
 * Runs small tool functions through a module invocation and checks what happens around them:
 * refusal by host version, status bits, the option text, the stored settings block and the
 * clean-up after a drop. A tool receives nothing but its ModuleSession, so it reports through
 * globals at file level, which the test reads once Invoke has returned. The settings tests chain
 * two invocations through the host's storedBlock: what one saves, the next one loads.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frame/module_header.h"
#include "frame/session.h"
#include "module/module_session.h"
#include "support/test_session.h"
#include "termio/output.h"

namespace kesto {
namespace {

using testing::TestSession;

int toolRuns = 0;
void CountingTool(ModuleSession&) { ++toolRuns; }

uint8_t StatusFlags(TestSession& t) { return t.memory().Byte(t.session().Header(header::kStatusFlags)); }

TEST(Invoke, HostVersionDecidesWhetherTheModuleRuns) {
    struct Row {
        const char* name;
        uint8_t version;
        bool runs;
    };
    const Row rows[] = {{"image's own value", 0xC0, false}, {"older host", 0xC1, true}, {"full layout", 0xC3, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host::HostSettings settings;
        settings.hostVersion = row.version;
        TestSession t(settings);
        // The counter is a global and outlives the row, so without this reset a refused row could
        // show the run of an earlier one.
        toolRuns = 0;
        t.Invoke("", &CountingTool);
        EXPECT_EQ(toolRuns, row.runs ? 1 : 0);
        // The ran bit is expected even after a refusal, so only the refused bit tells the two
        // outcomes apart.
        EXPECT_EQ(StatusFlags(t) & header::kStatusRan, header::kStatusRan);
        EXPECT_EQ((StatusFlags(t) & header::kStatusRefused) != 0, !row.runs);
        if (!row.runs) {
            ASSERT_EQ(t.host().Pieces().size(), 1u);
            EXPECT_EQ(t.host().Pieces()[0].text, "\r*** Incorrect VORN Version, Cannot run ***");
            EXPECT_TRUE(t.host().storedBlock.empty()) << "a refused invocation saves nothing";
        }
    }
}

TEST(Invoke, ClearsStatusBitsSevenFiveFourAndKeepsTheHostsOwn) {
    TestSession t;
    t.memory().SetByte(t.session().Header(header::kStatusFlags), 0xFF);
    t.Invoke("", &CountingTool);
    // Bits 7, 5 and 4 make 0xB0, and 0xFF without them is 0x4F. The OR allows for the ran bit,
    // which the invocation sets itself.
    EXPECT_EQ(StatusFlags(t), 0x4F | header::kStatusRan);
}

uint8_t seenOptText[kOptTextSize];
uint8_t seenInModule = 0;
void RecordingTool(ModuleSession& s) {
    std::memcpy(seenOptText, s.state.module.optText.data(), sizeof seenOptText);
    // Sampled while the tool runs, because the flag is back at 0 by the time Invoke returns.
    seenInModule = s.shared.inModuleFlags[s.LineNumber()];
}

TEST(Invoke, CopiesOptDataAndMarksTheLineInsideTheModule) {
    TestSession t;
    t.Invoke("C:\\BBS/S", &RecordingTool);
    EXPECT_STREQ(reinterpret_cast<const char*>(seenOptText), "C:\\BBS/S");
    EXPECT_EQ(seenInModule, 1);
    EXPECT_EQ(t.module().Shared().inModuleFlags[1], 0);

    // An empty option text must overwrite the one before it, not leave "C:\BBS/S" standing.
    t.Invoke("", &RecordingTool);
    EXPECT_EQ(seenOptText[0], 0);

    std::string longText(200, 'A');
    t.Invoke(longText, &RecordingTool);
    // Of the 200 characters 127 arrive, still closed by a zero.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(seenOptText)), 127u);
}

// Nine bytes are the eight characters and their closing zero.
void SetPromptTool(ModuleSession& s) { std::memcpy(s.state.shell.promptText, "$t$_$p$g", 9); }
uint8_t loadedPrompt[kPromptTextSize + 2];
void ReadPromptTool(ModuleSession& s) { std::memcpy(loadedPrompt, s.state.shell.promptText, sizeof loadedPrompt); }

TEST(SettingsBlock, SavedPromptHasItsLengthsAndComesBack) {
    TestSession t;
    t.Invoke("", &SetPromptTool);
    const std::vector<uint8_t>& block = t.host().storedBlock;
    const size_t prompt = 8;
    ASSERT_GE(block.size(), 2u);
    // For 8 characters N is 19: the id (1), L (2), the signature (4), the type (1), n (2) and the
    // text with its zero (9). N leaves out its own two bytes, while L, 18, counts its own two but
    // not the id. Words are stored low byte first.
    EXPECT_EQ(block[0] | (block[1] << 8), 11 + prompt);  // N
    EXPECT_EQ(block[2], 0xCD);                           // module id
    EXPECT_EQ(block[3] | (block[4] << 8), 10 + prompt);  // L
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 5, block.begin() + 9), (std::vector<uint8_t>{0x53, 0xCD, 1, 2}));
    EXPECT_EQ(block[9], 1);                               // record type
    EXPECT_EQ(block[10] | (block[11] << 8), prompt + 1);  // n
    EXPECT_EQ(std::string(block.begin() + 12, block.begin() + 12 + 8), "$t$_$p$g");

    t.Invoke("", &ReadPromptTool);
    EXPECT_STREQ(reinterpret_cast<const char*>(loadedPrompt), "$t$_$p$g");
}

TEST(SettingsBlock, DefaultPromptStaysWithoutAValidBlock) {
    struct Row {
        const char* name;
        std::vector<uint8_t> block;
    };
    // The third row claims 50 bytes of text where only four bytes follow its length; the last has
    // type 7 where a saved prompt has 1. Each must leave the default "$p $g" in place.
    const Row rows[] = {
        {"nothing stored", {}},
        {"no signature", {10, 0, 0xCD, 9, 0, 0x00, 0x00, 1, 2, 1, 2, 0, 'X', 0}},
        {"record runs past the block", {14, 0, 0xCD, 9, 0, 0x53, 0xCD, 1, 2, 1, 50, 0, 'X', 0, 0, 0}},
        {"unknown record type first", {14, 0, 0xCD, 13, 0, 0x53, 0xCD, 1, 2, 7, 2, 0, 'X', 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSession t;
        t.host().storedBlock = row.block;
        t.Invoke("", &ReadPromptTool);
        EXPECT_STREQ(reinterpret_cast<const char*>(loadedPrompt), "$p $g");
    }
}

TEST(Abort, FreesOnlyTheLocksThisLineHolds) {
    TestSession t(host::HostSettings{}, 3);
    ModuleShared& shared = t.module().Shared();

    shared.userlogEditLock = 4;   // line 3 holds it
    shared.statsSamplerLock = 6;  // line 5 holds it
    shared.inModuleFlags[3] = 1;
    t.module().Abort(t.host(), t.host().udata);
    EXPECT_EQ(shared.userlogEditLock, 0);
    EXPECT_EQ(shared.statsSamplerLock, 6);
    EXPECT_EQ(shared.inModuleFlags[3], 0);
    EXPECT_FALSE(t.host().storedBlock.empty()) << "Abort saves the settings block";
}

int abortHookRuns = 0;
void CountingAbortHook(ShellSession&) { ++abortHookRuns; }
void ToolThatHoldsAFile(ModuleSession& s) {
    s.state.shell.shell.abortHook = &CountingAbortHook;
    s.host.ReadKey();  // the caller drops here
    s.state.shell.shell.abortHook = nullptr;
}

TEST(Abort, RunsTheRegisteredHookOnceWhenTheCallerDrops) {
    TestSession t;
    abortHookRuns = 0;
    t.Invoke("", &ToolThatHoldsAFile);
    EXPECT_EQ(abortHookRuns, 1);
    // The tool's own reset is skipped when ReadKey unwinds, so a null hook here shows that the
    // abort path cleared it.
    EXPECT_EQ(t.state().shell.shell.abortHook, nullptr);
    EXPECT_EQ(t.module().Shared().inModuleFlags[1], 0);
}

}  // namespace
}  // namespace kesto
