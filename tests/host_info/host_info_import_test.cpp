/*
 * Checks how ImportHostInfo fills the session's shared layout from the host's information table.
 * The import tests set up a host of a given version and edition, write chosen words into its
 * memory, import, and compare the layout fields. A host of version 0xC3 supplies the table's
 * second part itself; for 0xC1 those fields come from fixed values, picked by the edition's line
 * count and, at 64 lines, by the offset of the control words. Values have to be in memory before
 * the import, which copies them.
 */
#include "module/host_info_import.h"

#include <gtest/gtest.h>

#include "frame/host_info.h"
#include "frame/module_header.h"
#include "support/test_session.h"

namespace kesto {
namespace {

// With version 0xC1 and 64 lines, oldLayoutVariant 0 puts the control words at 0x0F7C and the
// default 1 puts them elsewhere, which decides the layout variant.
host::HostSettings Host(uint8_t version, uint8_t editionLines, uint8_t oldLayoutVariant = 1) {
    host::HostSettings settings;
    settings.hostVersion = version;
    settings.editionLines = editionLines;
    settings.highestLine = editionLines;
    settings.oldLayoutVariant = oldLayoutVariant;
    return settings;
}

// Returns the session's own layout, not a copy: the reference must not outlive the session, and a
// later import changes what it shows.
const HostLayout& Import(testing::TestSession& t) {
    ImportHostInfo(t.session());
    return t.session().shared.layout;
}

TEST(ImportHostInfo, FullLayoutHostGetsExactlyWhatItSupplies) {
    testing::TestSession t(Host(0xC3, 16));
    FarPtr table = t.map().HostInfo();
    // A distinct value in every word of the table's second part.
    for (uint16_t at = 0x50; at < hostinfo::kFullTableSize; at = static_cast<uint16_t>(at + 2)) {
        // The value tells where it came from: 0xA05C found in a field was read from offset 0x5C.
        t.memory().SetWord(table + at, static_cast<uint16_t>(0xA000 + at));
    }
    const HostLayout& l = Import(t);
    EXPECT_EQ(l.layoutVariant, 2);
    EXPECT_EQ(l.statsTextOffset, 0xA050);
    EXPECT_EQ(l.statsTextSegment, 0xA052);
    EXPECT_EQ(l.longQuantaOffset, 0xA054);
    EXPECT_EQ(l.overrideTextOffset, 0xA056);
    EXPECT_EQ(l.overrideFlagsOffset, 0xA058);
    EXPECT_EQ(l.menuNameOffset, 0xA05A);
    EXPECT_EQ(l.connectionOffset, 0xA05C);
    EXPECT_EQ(l.fallbackBpsOffset, 0xA05E);
    EXPECT_EQ(l.taskBlockOffset, 0xA060);
    EXPECT_EQ(l.messageBufferOffset, 0xA062);
    EXPECT_EQ(l.forcedLogoffValue, 0xA064);
    EXPECT_EQ(l.hostIdTextOffset, 0xA066);
    EXPECT_EQ(l.perfParamsOffset, 0xA074);
    EXPECT_EQ(l.perfBlockOffset, 0xA078);
    EXPECT_EQ(l.clearTextOffset, 0xA076);
    EXPECT_EQ(l.clearTextSegment, 0xA078);
    EXPECT_EQ(l.longQuantaTags, 0xA054 + 20);
}

TEST(ImportHostInfo, FirstPartWordsPointersAndSnapshots) {
    testing::TestSession t(Host(0xC3, 32));
    FarPtr table = t.map().HostInfo();
    HostMemory& m = t.memory();
    using namespace hostinfo;
    const uint16_t words[][2] = {
        {kLineTableSegment, 0x1234},    {kLineUdataWordBase, 0x0102}, {kLineRecordBase, 0x0020},
        {kLineRecordSize, 0x0060},      {kLanguageTextStart, 0x2345}, {kCommBufferParas, 0x0099},
        {kSecurityBlockOffset, 0x0301}, {kLineStatusOffset, 0x0302},  {kShutdownFlagsOffset, 0x0303},
        {kTransferFlagOffset, 0x0304},
    };
    for (const auto& w : words) m.SetWord(table + w[0], w[1]);
    // The snapshot entries: the module keeps the word each pointer addresses.
    const uint16_t snapshots[][2] = {
        {kIndexEntrySizePtr, 0x0040},   {kIndexEntryCountPtr, 0x0777}, {kLanguageTextEndPtr, 0x3456},
        {kStackedCodePagesPtr, 0x0003}, {kUserlogHandlePtr, 0x0009},
    };
    // The table entry is a far pointer here; the word is written at its target, and the entry
    // itself stays as the host made it.
    for (const auto& w : snapshots) m.SetWord(m.Far(table + w[0]), w[1]);

    const HostLayout& l = Import(t);
    EXPECT_EQ(l.hostDataSegment, table.segment);
    EXPECT_EQ(l.lineTableSegment, 0x1234);
    EXPECT_EQ(l.lineUdataWordBase, 0x0102);
    EXPECT_EQ(l.lineRecordBase, 0x0020);
    EXPECT_EQ(l.lineRecordSize, 0x0060);
    EXPECT_EQ(l.languageTextStart, 0x2345);
    EXPECT_EQ(l.editionLines, 32);
    EXPECT_EQ(l.commBufferParas, 0x0099);
    EXPECT_EQ(l.memoryControlPtr, m.Far(table + kMemoryControlPtr));
    EXPECT_EQ(l.indexEntrySize, 0x0040);
    // The index entry size is kept both as a value and as an address, because the statistics text
    // of older hosts is found by its distance from that address.
    EXPECT_EQ(l.indexEntrySizeOffset, m.Far(table + kIndexEntrySizePtr).offset);
    EXPECT_EQ(l.indexEntryCount, 0x0777);
    EXPECT_EQ(l.moduleCodeInfoPtr, m.Far(table + kModuleCodeInfoPtr));
    EXPECT_EQ(l.languageTextEnd, 0x3456);
    EXPECT_EQ(l.stackedCodePages, 0x0003);
    EXPECT_EQ(l.moduleUdataParasPtr, m.Far(table + kModuleUdataParasPtr));
    EXPECT_EQ(l.userDataParasPtr, m.Far(table + kUserDataParasPtr));
    EXPECT_EQ(l.sharedCodeEndPtr, m.Far(table + kSharedCodeEndPtr));
    EXPECT_EQ(l.indexUserNamePtr, m.Far(table + kIndexUserNamePtr));
    EXPECT_EQ(l.userlogHandle, 0x0009);
    EXPECT_EQ(l.securityBlockOffset, 0x0301);
    EXPECT_EQ(l.lineStatusOffset, 0x0302);
    EXPECT_EQ(l.shutdownFlagsOffset, 0x0303);
    EXPECT_EQ(l.transferFlagOffset, 0x0304);
}

struct OldHostCase {
    const char* name;
    uint8_t editionLines;
    uint8_t release;  // HostSettings::oldLayoutVariant
    uint8_t variant;
    // These four depend on the edition's line count as well as the variant; the fields on the next
    // two lines are the same in every row of a variant.
    uint16_t hostIdText, perfBlock, perfParams, clearText;
    uint16_t overrideText, connection, fallbackBps, taskBlock, messageBuffer, forcedLogoff;
    uint16_t statsTextDistance;
};

// The single-line host has no edition row, so its four edition values are expected to be 0, while
// the other values of variant 0 still apply.
const OldHostCase kOldHostCases[] = {
    {"0xC1 with 16 lines", 16, 1, 0, 0xFB08, 0x2000, 0x1FFC, 0x0A70, 0x1FB9, 0x1C44, 0x1B2E, 0x38AA, 0x38B6, 0x6CC1,
     0x018B},
    {"0xC1 with 2 lines", 2, 1, 0, 0xF9E2, 0x1FE3, 0x1FE0, 0x0A7A, 0x1FB9, 0x1C44, 0x1B2E, 0x38AA, 0x38B6, 0x6CC1,
     0x018B},
    {"0xC1 with 32 lines", 32, 1, 0, 0xFC58, 0x201F, 0x201C, 0x0A70, 0x1FB9, 0x1C44, 0x1B2E, 0x38AA, 0x38B6, 0x6CC1,
     0x018B},
    {"0xC1 with 64 lines, control words at 0x0F7C", 64, 0, 0, 0xFEF8, 0x2060, 0x205C, 0x0A70, 0x1FB9, 0x1C44, 0x1B2E,
     0x38AA, 0x38B6, 0x6CC1, 0x018B},
    {"0xC1 with 64 lines, control words elsewhere", 64, 1, 1, 0xFF9E, 0x2062, 0x205C, 0x08F6, 0x1FBD, 0x1C46, 0x1B30,
     0x38A0, 0x38AC, 0x6C3A, 0x018F},
    {"0xC1 single line: no edition values", 1, 1, 0, 0, 0, 0, 0, 0x1FB9, 0x1C44, 0x1B2E, 0x38AA, 0x38B6, 0x6CC1,
     0x018B},
};

TEST(ImportHostInfo, OlderHostsGetTheirReleasesFixedValues) {
    for (const OldHostCase& row : kOldHostCases) {
        SCOPED_TRACE(row.name);
        testing::TestSession t(Host(0xC1, row.editionLines, row.release));
        // Whatever lies behind an old host's table is not read.
        t.memory().Fill(t.map().HostInfo() + 0x42, hostinfo::kFullTableSize - 0x42, 0xEE);
        const HostLayout& l = Import(t);
        EXPECT_EQ(l.layoutVariant, row.variant);
        EXPECT_EQ(l.hostIdTextOffset, row.hostIdText);
        EXPECT_EQ(l.perfBlockOffset, row.perfBlock);
        EXPECT_EQ(l.perfParamsOffset, row.perfParams);
        EXPECT_EQ(l.clearTextOffset, row.clearText);
        EXPECT_EQ(l.overrideTextOffset, row.overrideText);
        EXPECT_EQ(l.overrideFlagsOffset, row.overrideText + 0x3F);
        EXPECT_EQ(l.menuNameOffset, 0x05EC);
        EXPECT_EQ(l.connectionOffset, row.connection);
        EXPECT_EQ(l.fallbackBpsOffset, row.fallbackBps);
        EXPECT_EQ(l.taskBlockOffset, row.taskBlock);
        EXPECT_EQ(l.messageBufferOffset, row.messageBuffer);
        EXPECT_EQ(l.forcedLogoffValue, row.forcedLogoff);
        // The statistics text has no fixed offset: it lies 0x018B or 0x018F bytes, by variant,
        // before the word that holds the index entry size.
        EXPECT_EQ(l.statsTextOffset, l.indexEntrySizeOffset - row.statsTextDistance);
        EXPECT_EQ(l.statsTextSegment, l.hostDataSegment);
        EXPECT_EQ(l.clearTextSegment, l.hostDataSegment);
    }
}

TEST(ImportHostInfo, SixtyFourLineVariantDependsOnlyOnTheControlWordOffset) {
    struct Case {
        uint16_t offset;
        uint8_t variant;
    };
    // The offset must match in full: 0x0F7D misses by one and 0x7C0F has the right bytes swapped,
    // and both give variant 1.
    for (Case c : {Case{0x0F7C, 0}, Case{0x0F7D, 1}, Case{0x0000, 1}, Case{0x7C0F, 1}}) {
        SCOPED_TRACE(c.offset);
        testing::TestSession t(Host(0xC1, 64));
        // The offset is the low word of the far pointer, so this write changes it and leaves the
        // segment alone.
        t.memory().SetWord(t.map().HostInfo() + hostinfo::kMemoryControlPtr, c.offset);
        EXPECT_EQ(Import(t).layoutVariant, c.variant);
    }
    // Only 64-line hosts have the later release.
    testing::TestSession t(Host(0xC1, 32));
    t.memory().SetWord(t.map().HostInfo() + hostinfo::kMemoryControlPtr, 0x1234);
    EXPECT_EQ(Import(t).layoutVariant, 0);
}

TEST(ImportHostInfo, StatisticsAddressesFollowTheLongQuanta) {
    // An older 16-line host with records of 0x50 bytes from 0x12: the
    // statistics follow 17 records, 16 x 8 bytes and 100 more.
    testing::TestSession t(Host(0xC1, 16));
    t.memory().SetWord(t.map().HostInfo() + hostinfo::kLineRecordBase, 0x0012);
    t.memory().SetWord(t.map().HostInfo() + hostinfo::kLineRecordSize, 0x0050);
    const HostLayout& l = Import(t);
    // The gaps show tables with one entry more than the 16 lines: 0x44 bytes from diskTimes to
    // busyTimes are 17 entries of 4 bytes, and 0x22 from respCounts to respTimes are 17 words. The
    // tags lie 20 bytes past the quanta, 0x0644 + 0x14 = 0x0658.
    EXPECT_EQ(l.longQuantaOffset, 0x0644);
    EXPECT_EQ(l.longQuantaTags, 0x0658);
    EXPECT_EQ(l.idleTotal, 0x0672);
    EXPECT_EQ(l.diskTimes, 0x0676);
    EXPECT_EQ(l.busyTimes, 0x06BA);
    EXPECT_EQ(l.respCounts, 0x06FE);
    EXPECT_EQ(l.respTimes, 0x0720);
    EXPECT_EQ(l.turnCounts, 0x0742);
    EXPECT_EQ(l.turnTimes, 0x0764);
    EXPECT_EQ(l.thptCounts, 0x0786);
    EXPECT_EQ(l.thptTimes, 0x07A8);
    EXPECT_EQ(l.restartWords, 0x07CA);
}

TEST(ImportHostInfo, ReimportReplacesEveryField) {
    testing::TestSession t(Host(0xC3, 16));
    Import(t);
    // The same shared layout, imported on a host that now offers less.
    t.memory().SetByte(t.session().Header(header::kHostVersion), 0xC1);
    const HostLayout& l = Import(t);
    EXPECT_EQ(l.layoutVariant, 0);
    EXPECT_EQ(l.clearTextOffset, 0x0A70);
}

TEST(OldHostTables, TheImageCarriesTheEditionRows) {
    testing::TestSession t;
    FarPtr at{header::kOldHostTables, t.map().ModuleSegment()};
    // A row is five words: line count, host id text, perf block, perf params and clear text. A 0
    // in place of a line count ends the variant 0 rows; the variant 1 row follows it, so a search
    // for 64 lines has to start in the right part.
    const uint16_t expected[] = {
        2,  0xF9E2, 0x1FE3, 0x1FE0, 0x0A7A,  //
        16, 0xFB08, 0x2000, 0x1FFC, 0x0A70,  //
        32, 0xFC58, 0x201F, 0x201C, 0x0A70,  //
        64, 0xFEF8, 0x2060, 0x205C, 0x0A70,  //
        0,                                   // end of the variant 0 rows
        64, 0xFF9E, 0x2062, 0x205C, 0x08F6,  // variant 1
    };
    static_assert(sizeof expected == header::kOldHostTablesSize);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.memory().Word(at + static_cast<uint16_t>(2 * i)), expected[i]);
    }
}

}  // namespace
}  // namespace kesto
