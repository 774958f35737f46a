// The host's picture of conventional memory, as MEMORY and the console read
// it: regions in order, per-line areas that fit and never overlap.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "frame/module_header.h"
#include "platform/host/host_memory_map.h"

namespace kesto::host {
namespace {

struct Row {
    const char* name;
    uint8_t hostVersion, editionLines, highestLine;
    uint8_t userDataLines, udataLines;  // asked for
    int expectUserData, expectUdata;    // in conventional memory
};

int Count(const uint16_t* segments, int lines) {
    int n = 0;
    while (n < lines && segments[n] != 0) ++n;
    for (int line = n; line < lines; ++line) EXPECT_EQ(segments[line], 0) << "line " << line;
    return n;
}

TEST(MemoryPicture, AreasFitInOrderBelowTheCommBuffers) {
    const Row rows[] = {
        {"16 lines as configured", 0xC3, 16, 16, 97, 4, 17, 4},
        {"line 0 only", 0xC3, 16, 16, 1, 1, 1, 1},
        {"nothing in conventional memory", 0xC3, 16, 16, 0, 0, 0, 0},
        // Areas are placed line by line, each kind up to its first line
        // that does not fit.
        {"more than fits", 0xC3, 16, 16, 97, 97, 9, 7},
        {"64 lines", 0xC3, 64, 64, 97, 2, 57, 2},
        {"an older 64-line host's large contexts", 0xC1, 64, 64, 97, 0, 25, 0},
        {"single line", 0xC3, 1, 0, 1, 1, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostSettings settings;
        settings.hostVersion = row.hostVersion;
        settings.editionLines = row.editionLines;
        settings.highestLine = row.highestLine;
        settings.conventionalUserDataLines = row.userDataLines;
        settings.conventionalUdataLines = row.udataLines;
        HostMemory memory;
        HostMemoryMap map(memory, settings);
        const MemoryPicture& p = map.Picture();
        const int lines = row.highestLine + 1;
        EXPECT_EQ(Count(p.userData, lines), row.expectUserData);
        EXPECT_EQ(Count(p.moduleUdata, lines), row.expectUdata);

        EXPECT_LT(p.psp, p.sharedCodeEnd);
        EXPECT_LE(p.sharedCodeEnd, p.languageTextStart);
        EXPECT_LT(p.languageTextStart, p.moduleCodeStart);
        // The areas, as [start, end) in paragraphs: none overlaps another,
        // and all lie between the module code and the comm buffers, except
        // the local console's user data, which follows the host's code.
        const uint32_t contextParas = map.Plan().contextBytes / 16;
        std::vector<std::pair<uint32_t, uint32_t>> areas;
        for (int line = 0; line < lines; ++line) {
            if (p.userData[line] != 0) areas.emplace_back(p.userData[line], p.userData[line] + contextParas);
            if (p.moduleUdata[line] != 0)
                areas.emplace_back(p.moduleUdata[line], p.moduleUdata[line] + header::kImageUdataParagraphs);
        }
        std::sort(areas.begin(), areas.end());
        for (size_t i = 1; i < areas.size(); ++i) EXPECT_LE(areas[i - 1].second, areas[i].first);
        for (const auto& [start, end] : areas) {
            if (start == p.userData[0]) {
                EXPECT_EQ(end, p.languageTextStart);
                continue;
            }
            EXPECT_GT(start, p.moduleCodeStart);
            EXPECT_LE(end, uint32_t{p.top} - p.commBufferParas);
        }
        EXPECT_EQ(p.commBufferParas, row.editionLines == 1 ? 0 : row.highestLine * 0x40);
        EXPECT_EQ(memory.OutOfBoundsCount(), 0u);
    }
}

}  // namespace
}  // namespace kesto::host
