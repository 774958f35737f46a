/*
 * Checks the text of the memory report, first a single size line and then whole reports for
 * several host setups. The fixture lays out a host from its settings and imports it; Report then
 * runs ShowMemory and returns what reached the screen. A setup is chosen through the fixture's
 * constructor, because the memory is laid out there. A test that changes host memory later has to
 * import again before it asks for a report.
 */
#include "inspect/memory_report.h"

#include <gtest/gtest.h>

#include <string>

#include "inspect/inspect_fixture.h"
#include "module/host_info_import.h"

namespace kesto {
namespace {

// Uses the length that FormatSizeLine returns, so the buffer needs no terminator.
std::string SizeLineText(const char* label, uint32_t bytes, std::optional<LineSpan> lines = std::nullopt) {
    uint8_t out[kSizeLineSize];
    size_t n = FormatSizeLine(out, label, bytes, lines);
    return std::string(reinterpret_cast<const char*>(out), n);
}

// The figure fills eight columns: 10000 gets three spaces in front, and 123456789 is shown as
// 99999999, the largest that fits. A span whose two ends are equal is shown as one line number.
TEST(MemoryReport, SizeLinesRightAlignTheFigureAndNameTheLines) {
    struct Row {
        uint32_t bytes;
        std::optional<LineSpan> lines;
        const char* shown;
    } rows[] = {
        {10000, std::nullopt, "  Message base index table =    10000 bytes"},
        {69632, LineSpan{0, 16}, "  Message base index table =    69632 bytes -> Line 0-16"},
        {4096, LineSpan{0, 0}, "  Message base index table =     4096 bytes -> Line 0"},
        {0, LineSpan{1, 96}, "  Message base index table =        0 bytes -> Line 1-96"},
        {123456789, std::nullopt, "  Message base index table = 99999999 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(SizeLineText("  Message base index table = ", row.bytes, row.lines), row.shown);
    }
}

// The 29 spaces are the width of a label with its equals sign. The 14 line characters (0xC4 in
// code page 437) then lie under eight columns of figure and the six of " bytes".
const std::string kRule = std::string(29, ' ') + std::string(14, '\xC4');

class MemoryReportTest : public testing::InspectFixture {
protected:
    explicit MemoryReportTest(host::HostSettings settings = {}) : InspectFixture(settings) {}

    std::string Report() {
        // Drops earlier output, so the result holds this report alone.
        ts_.host().ClearOutput();
        ShowMemory(ts_.moduleSession());
        return ts_.host().Output();
    }
};

// The stand-in's picture of a 16-line host: user data of every line and
// the module data of lines 0-3 in conventional memory.
TEST_F(MemoryReportTest, ShowsTheHostsPictureAsTheSysopSeesIt) {
    // The conventional figures add up to the total: user data is 17 times 4,096, and module data 4
    // times 49,120. In expanded memory the 13 other lines take whole 16 KB pages, three each, so
    // 13 times 49,152 gives 638,976.
    EXPECT_EQ(Report(),
              "\x0C"
              "System configured for 17 users:  16 ports + local console\r\r"
              " DOS, buffers, and drivers =    46080 bytes\r"
              "   VORN shared code memory =   122880 bytes\r"
              "      Language text memory =    20480 bytes\r"
              " Option Module code memory =    65536 bytes\r"
              "  Comm I/O handler buffers =    16384 bytes\r"
              "  Message base index table =        0 bytes\r"
              "     VORN User Data memory =    69632 bytes -> Line 0-16\r"
              "Option Module UDATA memory =   196480 bytes -> Line 0-3\r" +
                  kRule + "\r" +
                  "Total Conventional Memory  =   537472 bytes\r"
                  "\r\r                     EMS Memory\r                     " +
                  std::string(10, '\xC4') + "\r\r" +
                  "     VORN User Data memory =        0 bytes\r"
                  "Option Module UDATA memory =   638976 bytes -> Line 4-16\r"
                  "  Message base index table =        0 bytes\r" +
                  kRule + "\r" + "Total Expanded Memory      =   638976 bytes\r");
}

TEST_F(MemoryReportTest, StackedModuleCodeShowsInExpandedMemory) {
    const host::HostInfoPlan& plan = ts_.map().Plan();
    ts_.memory().SetWord(ts_.map().HostData(plan.stackedCodePages), 2);
    // The fixture imported before the word was changed, so the module would still hold the old
    // count. Two pages add 32,768 bytes to the expanded total, 638,976 + 32,768 = 671,744, and the
    // conventional total stays as it was.
    ImportHostInfo(ts_.moduleSession());
    std::string out = Report();
    EXPECT_NE(out.find(kRule + "\rTotal Conventional Memory  =   537472 bytes\r\r                     EMS Memory\r"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  \"Stacked\" OM code memory =    32768 bytes\r"), std::string::npos) << out;
    EXPECT_NE(out.find("Total Expanded Memory      =   671744 bytes\r"), std::string::npos) << out;
}

host::HostSettings UserDataOfLineZeroOnly() {
    host::HostSettings s;
    s.conventionalUserDataLines = 1;
    s.conventionalUdataLines = 0;
    return s;
}

class LineZeroConventional : public MemoryReportTest {
protected:
    LineZeroConventional() : MemoryReportTest(UserDataOfLineZeroOnly()) {}
};

TEST_F(LineZeroConventional, TheOtherLinesAreInExpandedMemory) {
    std::string out = Report();
    EXPECT_NE(out.find("     VORN User Data memory =     4096 bytes -> Line 0\r"), std::string::npos) << out;
    EXPECT_NE(out.find("Option Module UDATA memory =        0 bytes\r"), std::string::npos) << out;
    // Each line's 4,096 bytes take a 16 KB page.
    EXPECT_NE(out.find("     VORN User Data memory =   262144 bytes -> Line 1-16\r"), std::string::npos) << out;
    // All 17 lines have their module data here, at three pages of 16,384 bytes each: 17 times
    // 49,152 is 835,584.
    EXPECT_NE(out.find("Option Module UDATA memory =   835584 bytes -> Line 0-16\r"), std::string::npos) << out;
}

host::HostSettings SingleLine() {
    host::HostSettings s;
    s.editionLines = 1;
    s.highestLine = 0;
    return s;
}

class SingleLineEdition : public MemoryReportTest {
protected:
    SingleLineEdition() : MemoryReportTest(SingleLine()) {}
};

TEST_F(SingleLineEdition, HasNoPortsCommBuffersLineRangesOrExpandedMemory) {
    std::string out = Report();
    EXPECT_EQ(out.find("System configured"), std::string::npos) << out;
    EXPECT_EQ(out.find("Comm I/O"), std::string::npos) << out;
    EXPECT_EQ(out.find("EMS"), std::string::npos) << out;
    EXPECT_EQ(out.find("->"), std::string::npos) << out;
    EXPECT_NE(out.find("     VORN User Data memory =     4096 bytes\r"
                       "Option Module UDATA memory =    49120 bytes\r"),
              std::string::npos)
        << out;
    // One line's host takes every byte of conventional memory.
    EXPECT_EQ(out.substr(out.size() - 44), "Total Conventional Memory  =   655360 bytes\r");
}

}  // namespace
}  // namespace kesto
