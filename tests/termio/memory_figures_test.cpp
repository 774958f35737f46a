/*
 * Checks the sizes reported for each region of a DOS machine's memory, both conventional and
 * expanded. A test changes a few numbers in a Picture, and Figures writes them into the simulated
 * memory and the session's layout before it runs the calculation. Places are given as segments, so
 * a region's size is the difference of two segments times 16 bytes. Expanded memory is counted in
 * pages of 16,384 bytes. The index table calculation is also tested by itself, without a session.
 */
#include "termio/memory_figures.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_session.h"

namespace kesto {
namespace {

// A PC running the host, drawn by hand: the host's words and a line table of
// its own, so that every figure follows from the numbers below.
struct Picture {
    uint8_t editionLines = 16;
    uint8_t highestLine = 16;
    uint16_t controlTop = 0xA000;
    // With 0 pages here the index size is worked out from the entry size and count below; any
    // other number is taken as it is, times 16,384 bytes.
    uint16_t controlIndexPages = 0;
    uint16_t controlEmsIndexPages = 0;
    uint16_t moduleCodeStart = 0x3000;
    uint16_t languageTextStart = 0x2800;
    // Counts as the end of the language text only while stackedCodePages isn't 0. Otherwise the
    // text is reckoned up to moduleCodeStart.
    uint16_t languageTextEnd = 0x2C00;
    uint16_t stackedCodePages = 0;
    uint16_t moduleUdataParas = 0x0BFE;  // 49,120 bytes
    // 912 paragraphs, or 14,592 bytes.
    uint16_t userDataParas = 0x0390;
    uint16_t sharedCodeEnd = 0x2800;
    uint16_t commBufferParas = 0x0080;
    uint16_t indexEntrySize = 10;
    uint16_t indexEntryCount = 1000;
    // Bit n set: line n's area is in conventional memory.
    uint32_t userDataLines = 0x1FFFF;
    // No bit is set, so by default the module UDATA of all 17 lines counts as expanded memory.
    uint32_t moduleUdataLines = 0;
};

constexpr uint16_t kHostWords = 0x9000;
constexpr uint16_t kLineTable = 0x9100;
constexpr uint16_t kRecordBase = 0x0012;
constexpr uint16_t kUdataWordBase = 0x005C;
constexpr uint16_t kRecordSize = 0x50;
constexpr uint16_t kHostPsp = 0x0400;

// Segments of the per-line areas where they are in conventional memory.
uint16_t UserDataAt(int line) { return static_cast<uint16_t>(0x5000 + line * 0x390); }
uint16_t ModuleUdataAt(int line) { return static_cast<uint16_t>(0x7000 + line * 0xBFE); }

// Lays out the host's memory as the picture says and returns the figures for it. Line n has its
// segments in record n of the line table, and the other values are reached through far pointers in
// the layout.
MemoryFigures Figures(const Picture& p) {
    host::HostSettings settings;
    settings.editionLines = p.editionLines;
    settings.highestLine = p.highestLine;
    testing::TestSession t(settings, 0);
    HostMemory& m = t.memory();
    HostLayout& l = t.moduleSession().shared.layout;
    // Stores a value in the host's segment and returns its address, so one call both fills the
    // word and yields the pointer to it.
    auto word = [&](uint16_t offset, uint16_t value) {
        m.SetWord(FarPtr{offset, kHostWords}, value);
        return FarPtr{offset, kHostWords};
    };
    l.editionLines = p.editionLines;
    l.lineTableSegment = kLineTable;
    l.lineRecordBase = kRecordBase;
    l.lineUdataWordBase = kUdataWordBase;
    l.lineRecordSize = kRecordSize;
    l.languageTextStart = p.languageTextStart;
    l.languageTextEnd = p.languageTextEnd;
    l.stackedCodePages = p.stackedCodePages;
    l.commBufferParas = p.commBufferParas;
    l.indexEntrySize = p.indexEntrySize;
    l.indexEntryCount = p.indexEntryCount;
    // The layout points just to the first word of this block. The two page counts are found at 2
    // and 6 bytes from it, so their offsets must move along with it.
    l.memoryControlPtr = word(0x00, p.controlTop);
    word(0x02, p.controlIndexPages);
    word(0x06, p.controlEmsIndexPages);
    // The pointer leads to 0x10, and the code start is read from the word after it, at 0x12.
    l.moduleCodeInfoPtr = word(0x10, 0);
    word(0x12, p.moduleCodeStart);
    l.moduleUdataParasPtr = word(0x20, p.moduleUdataParas);
    l.userDataParasPtr = word(0x22, p.userDataParas);
    l.sharedCodeEndPtr = word(0x24, p.sharedCodeEnd);
    for (int line = 0; line <= p.highestLine; ++line) {
        auto at = [&](uint16_t base) { return FarPtr{static_cast<uint16_t>(base + line * kRecordSize), kLineTable}; };
        // A segment of 0 marks an area that isn't in conventional memory. The shift binds tighter
        // than the &, so this tests bit number line.
        m.SetWord(at(kRecordBase), (p.userDataLines >> line & 1) != 0 ? UserDataAt(line) : 0);
        m.SetWord(at(kUdataWordBase), (p.moduleUdataLines >> line & 1) != 0 ? ModuleUdataAt(line) : 0);
    }
    return ComputeMemoryFigures(t.moduleSession(), kHostPsp);
}

// Returns an optional because an AreaFigure may have no range, as in the single-line edition.
std::optional<LineSpan> Lines(int first, int last) {
    return LineSpan{static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
}

TEST(MemoryFigures, IndexTableTakesWholePagesAndParagraphsForTheRest) {
    // A page holds whole entries only: 16,384 / 10 gives 1,638, and those count as a full page
    // although they fill 16,380 bytes. The 1,639th entry needs 10 more bytes, rounded up to a
    // paragraph of 16, hence 16,400. No page holds an entry of 20,000 bytes, so two of them are
    // counted as 2,500 paragraphs.
    struct Row {
        uint16_t entrySize, entryCount;
        uint32_t bytes;
    } rows[] = {
        {10, 1000, 10000},  // 1,638 entries a page: no full page, 625 paragraphs
        {10, 1638, 16384},  // one full page
        {10, 1639, 16400},  // a page and one paragraph
        {8, 0, 0},
        {0, 500, 0},        // no entry size: no index
        {20000, 2, 40000},  // entries larger than a page
        {16384, 65535, 0x3FFFC000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.entrySize) + " x " + std::to_string(row.entryCount));
        EXPECT_EQ(IndexTableBytes(row.entrySize, row.entryCount), row.bytes);
    }
}

TEST(MemoryFigures, ConventionalFiguresOfAMultiLineHost) {
    MemoryFigures f = Figures(Picture{});
    EXPECT_FALSE(f.singleLine);
    EXPECT_EQ(f.highestLine, 16);
    // Everything below the host's PSP counts as DOS: 0x400 paragraphs are 0x4000 bytes.
    EXPECT_EQ(f.dosBytes, 0x4000u);
    EXPECT_EQ(f.sharedCodeBytes, (0x2800u - 0x0400) * 16);
    EXPECT_EQ(f.languageTextBytes, (0x3000u - 0x2800) * 16);
    // Module code ends at the first per-line area: line 1's user data.
    EXPECT_EQ(f.moduleCodeBytes, (uint32_t{UserDataAt(1)} - 0x3000) * 16);
    EXPECT_EQ(f.commBufferBytes, 0x800u);
    EXPECT_EQ(f.indexBytes, 10000u);
    EXPECT_EQ(f.conventionalTotal, f.dosBytes + f.sharedCodeBytes + f.languageTextBytes + f.moduleCodeBytes +
                                       f.commBufferBytes + f.indexBytes + f.userData.bytes + f.moduleUdata.bytes);
}

TEST(MemoryFigures, ModuleCodeEndsAtTheFirstAreaAboveIt) {
    struct Row {
        const char* name;
        uint32_t userDataLines, moduleUdataLines;
        uint16_t stackedCodePages;
        uint32_t bytes;
    } rows[] = {
        {"line 0's UDATA", 0x1FFFF, 0x1FFFF, 0, (uint32_t{ModuleUdataAt(0)} - 0x3000) * 16},
        {"line 1's user data", 0x1FFFF, 0, 0, (uint32_t{UserDataAt(1)} - 0x3000) * 16},
        {"line 1's UDATA", 1, 2, 0, (uint32_t{ModuleUdataAt(1)} - 0x3000) * 16},
        {"the comm buffers", 1, 0, 0, (0xA000u - 0x80 - 0x3000) * 16},
        {"stacked code starts at the language text's end", 1, 0, 4, (0xA000u - 0x80 - 0x2C00) * 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Picture p;
        p.userDataLines = row.userDataLines;
        p.moduleUdataLines = row.moduleUdataLines;
        p.stackedCodePages = row.stackedCodePages;
        EXPECT_EQ(Figures(p).moduleCodeBytes, row.bytes);
    }
}

TEST(MemoryFigures, PerLineAreasInConventionalAndExpandedMemory) {
    constexpr uint32_t kUserData = 0x390 * 16;
    constexpr uint32_t kUdata = 0xBFE * 16;
    constexpr uint32_t kUserDataPages = 16384;  // 912 paragraphs take one page
    // Each line takes whole pages: 49,120 bytes don't fit in two, so three are counted, 49,152
    // bytes.
    constexpr uint32_t kUdataPages = 3 * 16384;
    struct Row {
        const char* name;
        uint32_t userDataLines, moduleUdataLines;
        AreaFigure userData, moduleUdata, emsUserData, emsModuleUdata;
    } rows[] = {
        {"lines 0-16 conventional",
         0x1FFFF,
         0x1FFFF,
         {17 * kUserData, Lines(0, 16)},
         {17 * kUdata, Lines(0, 16)},
         {},
         {}},
        {"line 0 conventional, 1-16 in EMS",
         1,
         1,
         {kUserData, Lines(0, 0)},
         {kUdata, Lines(0, 0)},
         {16 * kUserDataPages, Lines(1, 16)},
         {16 * kUdataPages, Lines(1, 16)}},
        {"all in EMS", 0, 0, {}, {}, {17 * kUserDataPages, Lines(0, 16)}, {17 * kUdataPages, Lines(0, 16)}},
        // Conventional memory counts up to the first gap; expanded memory
        // counts every line from the gap on, whatever its word.
        {"a gap at line 2",
         0x1FFFB,
         0,
         {2 * kUserData, Lines(0, 1)},
         {},
         {15 * kUserDataPages, Lines(2, 16)},
         {17 * kUdataPages, Lines(0, 16)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Picture p;
        p.userDataLines = row.userDataLines;
        p.moduleUdataLines = row.moduleUdataLines;
        MemoryFigures f = Figures(p);
        EXPECT_EQ(f.userData, row.userData);
        EXPECT_EQ(f.moduleUdata, row.moduleUdata);
        EXPECT_EQ(f.emsUserData, row.emsUserData);
        EXPECT_EQ(f.emsModuleUdata, row.emsModuleUdata);
        // The picture has no index pages or stacked code in expanded memory, so the per-line areas
        // alone make up the total.
        EXPECT_EQ(f.emsTotal, row.emsUserData.bytes + row.emsModuleUdata.bytes);
    }
}

TEST(MemoryFigures, IndexAndModuleCodeInExpandedMemory) {
    Picture p;
    p.controlIndexPages = 2;
    p.controlEmsIndexPages = 5;
    p.stackedCodePages = 3;
    MemoryFigures f = Figures(p);
    // The page count replaces the 10,000 bytes that the entry size and count would give.
    EXPECT_EQ(f.indexBytes, 2u * 16384);
    EXPECT_EQ(f.emsIndexBytes, 5u * 16384);
    EXPECT_EQ(f.stackedCodeBytes, 3u * 16384);
    EXPECT_EQ(f.languageTextBytes, (0x2C00u - 0x2800) * 16);
    // User data adds nothing here, as the picture keeps it in conventional memory for every line.
    EXPECT_EQ(f.emsTotal, f.emsModuleUdata.bytes + (5u + 3) * 16384);
}

TEST(MemoryFigures, SingleLineEditionHasNoCommBuffersRangesOrExpandedMemory) {
    Picture p;
    p.editionLines = 1;
    p.highestLine = 0;
    p.controlEmsIndexPages = 0;
    // Set on purpose: the single-line edition must report no stacked code and no expanded memory
    // in spite of it.
    p.stackedCodePages = 2;
    p.languageTextEnd = 0x3000;
    MemoryFigures f = Figures(p);
    EXPECT_TRUE(f.singleLine);
    EXPECT_EQ(f.commBufferBytes, 0u);
    // The module's UDATA lies right below the top at 0xA000, so the code ends 0xBFE paragraphs
    // under it, and no comm buffers are taken off.
    EXPECT_EQ(f.moduleCodeBytes, (0xA000u - 0xBFE - 0x3000) * 16);
    EXPECT_EQ(f.userData, (AreaFigure{0x390 * 16, std::nullopt}));
    EXPECT_EQ(f.moduleUdata, (AreaFigure{0xBFE * 16, std::nullopt}));
    EXPECT_EQ(f.emsTotal, 0u);
    EXPECT_EQ(f.stackedCodeBytes, 0u);

    // A start segment of 0 gives a size of 0, not the whole distance up to the UDATA.
    p.moduleCodeStart = 0;
    EXPECT_EQ(Figures(p).moduleCodeBytes, 0u);
}

TEST(MemoryFigures, ARegionWhoseEndLiesBelowItsStartIsEmpty) {
    Picture p;
    // The segments are unsigned, so a plain 16-bit difference would wrap: 0x0100 - 0x0400 would
    // give 0xFD00 paragraphs instead of 0.
    p.sharedCodeEnd = 0x0100;  // below the host's PSP
    p.languageTextStart = 0x3800;
    MemoryFigures f = Figures(p);
    EXPECT_EQ(f.sharedCodeBytes, 0u);
    EXPECT_EQ(f.languageTextBytes, 0u);
}

}  // namespace
}  // namespace kesto
