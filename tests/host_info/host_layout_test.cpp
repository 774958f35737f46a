// The host stand-in keeps its data where the module looks for it, under every
// layout it can pretend to have.
#include <gtest/gtest.h>

#include <string>

#include "frame/host_info.h"
#include "module/host_info_import.h"
#include "module/module_session.h"
#include "support/test_session.h"
#include "termio/output.h"

namespace kesto {
namespace {

// One host configuration and what the import must make of it. version, editionLines and release go
// into HostSettings, while variant and hasEditionTexts are expected results.
struct LayoutCase {
    const char* name;
    uint8_t version, editionLines, release, variant;
    bool hasEditionTexts;
};

// The release counts only for the 0xC1 edition of 64 lines: there release 0 expects variant 0 and
// release 1 expects variant 1. The smaller 0xC1 editions expect variant 0 although their release
// is 1, and the 0xC3 rows expect 2 at every size.
const LayoutCase kLayouts[] = {
    {"0xC3, 1 line", 0xC3, 1, 1, 2, true},
    {"0xC3, 16 lines", 0xC3, 16, 1, 2, true},
    {"0xC3, 64 lines", 0xC3, 64, 1, 2, true},
    {"0xC1, 1 line", 0xC1, 1, 1, 0, false},
    {"0xC1, 2 lines", 0xC1, 2, 1, 0, true},
    {"0xC1, 16 lines", 0xC1, 16, 1, 0, true},
    {"0xC1, 32 lines", 0xC1, 32, 1, 0, true},
    {"0xC1, 64 lines, earlier release", 0xC1, 64, 0, 0, true},
    {"0xC1, 64 lines, later release", 0xC1, 64, 1, 1, true},
};

// Copies bytes one at a time, so NULs and control bytes stay in the string and a mismatch in them
// shows. The index has 16 bits, so length must stay below 0x10000 or the loop would not end.
std::string TextAt(const HostMemory& m, FarPtr at, size_t length) {
    std::string text;
    for (uint16_t i = 0; i < length; ++i) text += static_cast<char>(m.Byte(at + i));
    return text;
}

TEST(HostLayout, ModuleFindsTheHostsDataUnderEveryLayout) {
    for (const LayoutCase& row : kLayouts) {
        SCOPED_TRACE(row.name);
        host::HostSettings settings;
        settings.hostVersion = row.version;
        settings.editionLines = row.editionLines;
        settings.highestLine = row.editionLines;
        settings.oldLayoutVariant = row.release;
        testing::TestSession t(settings);
        ImportHostInfo(t.session());
        const HostLayout& l = t.session().shared.layout;
        const host::HostInfoPlan& plan = t.map().Plan();
        HostMemory& m = t.memory();

        EXPECT_EQ(l.layoutVariant, row.variant);
        EXPECT_EQ(plan.layoutVariant, row.variant);
        EXPECT_EQ(l.lineTableSegment, t.map().LineTableSegment());
        EXPECT_EQ(l.lineRecordBase, t.map().LineRecordBase());
        EXPECT_EQ(l.lineRecordSize, t.map().LineRecordSize());

        // The statistics block as the host lays it out.
        EXPECT_EQ(l.longQuantaOffset, plan.statistics.longQuanta);
        EXPECT_EQ(l.longQuantaTags, plan.statistics.longQuantaTags);
        EXPECT_EQ(l.idleTotal, plan.statistics.idleTotal);
        EXPECT_EQ(l.diskTimes, plan.statistics.diskTimes);
        EXPECT_EQ(l.busyTimes, plan.statistics.busyTimes);
        EXPECT_EQ(l.respCounts, plan.statistics.respCounts);
        EXPECT_EQ(l.restartWords, plan.statistics.restartWords);
        // ... and it lies behind the records of every line of the edition.
        FarPtr lastRecord = t.map().LineRecord(row.editionLines);
        // The offsets are compared within the line table's segment. Together with the next check
        // this keeps the statistics after the last line's record and inside the bytes planned for
        // the table.
        EXPECT_GT(l.longQuantaOffset, lastRecord.offset + 0x48);
        EXPECT_LE(plan.statistics.end, plan.lineTableBytes);

        // The texts and parameters the module reads.
        EXPECT_EQ(FarPtr(l.statsTextOffset, l.statsTextSegment), t.map().StatsText());
        EXPECT_EQ(TextAt(m, t.map().StatsText(), 266), std::string(266, ' '));
        if (row.hasEditionTexts) {
            // Eight bytes: four for ESC [2J, three for ESC [H, and the closing 0x80 that ends the
            // text in the host's memory.
            EXPECT_EQ(TextAt(m, FarPtr{l.clearTextOffset, l.clearTextSegment}, 8), "\x1b[2J\x1b[H\x80");
            // The import gives only an offset for this text, so the segment has to come from the
            // map's host code segment.
            FarPtr id{l.hostIdTextOffset, t.map().HostCodeSegment()};
            EXPECT_EQ(TextAt(m, id, 5), "VORN/");
            EXPECT_EQ(m.Word(t.map().HostData(l.perfParamsOffset)), 10);
            EXPECT_EQ(m.Word(t.map().HostData(l.perfParamsOffset + 2)), 20);
        } else {
            EXPECT_EQ(l.clearTextOffset, 0);
            EXPECT_TRUE(t.map().ClearText().IsNull());
        }

        // Each line's caller context holds the blocks at the module's offsets.
        for (int line : {0, int{row.editionLines}}) {
            SCOPED_TRACE(line);
            FarPtr context = t.map().CallerContext(line);
            // Fatal, because the reads below go through this pointer.
            ASSERT_FALSE(context.IsNull());
            EXPECT_EQ(TextAt(m, context + static_cast<uint16_t>(l.menuNameOffset + 4), 4), "MAIN");
            EXPECT_EQ(m.Word(context + l.taskBlockOffset), plan.taskBlock);
            EXPECT_EQ(l.messageBufferOffset + 72u, plan.messageBuffer + 72u);
            // The 72 bytes from the buffer's offset, and the four from the flags' offset, must end
            // within one context, or they would run into whatever follows it.
            EXPECT_LE(l.messageBufferOffset + 72u, plan.contextBytes);
            EXPECT_LE(l.overrideFlagsOffset + 4u, plan.contextBytes);
            // The record's first word places the line's user data in the
            // host's picture of conventional memory (0: expanded memory).
            EXPECT_EQ(m.Word(t.map().LineRecord(line)), t.map().Picture().userData[line]);
        }
        // Nothing of a line's context reaches into the host's code segment.
        FarPtr last = t.map().CallerContext(row.editionLines);
        // The two addresses have different segments, so they are compared as linear addresses. A
        // segment counts units of 16 bytes, hence the shift by four.
        EXPECT_LE(last.Linear() + plan.contextBytes, uint32_t{t.map().HostCodeSegment()} << 4);
        EXPECT_EQ(m.OutOfBoundsCount(), 0u);
    }
}

TEST(HostLayout, EnvironmentHoldsTheSearchPathWhenConfigured) {
    host::HostSettings settings;
    settings.vornPath = "c:\\bbs;d:\\tmp\\";
    testing::TestSession t(settings);
    FarPtr env{0, t.map().EnvironmentSegment()};
    std::string strings;
    for (uint16_t i = 0; i < 64; ++i) strings += static_cast<char>(t.memory().Byte(env + i));
    // The NUL is part of what is searched for, which proves that the value ends right after its
    // last backslash. It is added separately because a string built from a literal stops at the
    // first NUL.
    EXPECT_NE(strings.find(std::string("VORNPATH=c:\\bbs;d:\\tmp\\") + '\0'), std::string::npos);

    testing::TestSession without;
    FarPtr plain{0, without.map().EnvironmentSegment()};
    std::string block;
    for (uint16_t i = 0; i < 64; ++i) block += static_cast<char>(without.memory().Byte(plain + i));
    EXPECT_EQ(block.find("VORNPATH"), std::string::npos);
}

}  // namespace
}  // namespace kesto

namespace kesto {
namespace {

TEST(HostLayout, InvokeOnAnOlderHostClearsTheScreenWithTheHostsText) {
    host::HostSettings settings;
    settings.hostVersion = 0xC1;
    testing::TestSession t(settings);
    t.SetCallerByte(caller::kTerminalFlags, caller::kAnsiBit);
    // The lambda captures nothing, so the result leaves it through a static. Starting at 0xFF, it
    // can equal 0 only if the callback ran.
    static uint8_t variant = 0xFF;
    t.Invoke("", [](ModuleSession& s) {
        variant = s.shared.layout.layoutVariant;
        ClearScreen(s);
    });
    EXPECT_EQ(variant, 0);
    ASSERT_FALSE(t.host().Pieces().empty());
    const testing::Piece& last = t.host().Pieces().back();
    // The text must come from the host's memory, not from a copy in the module. Its closing 0x80
    // is recorded as the terminator and is therefore absent from the text.
    EXPECT_TRUE(last.fromHost);
    EXPECT_EQ(last.text, "\x1b[2J\x1b[H");
    EXPECT_EQ(last.terminator, 0x80);
}

}  // namespace
}  // namespace kesto
