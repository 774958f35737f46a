/*
 * Looks up an older host's edition values in constant tables and writes those same tables into the
 * image; the lookup never reads the written copy.
 */
#include "frame/old_host_layout.h"

#include <iterator>

#include "frame/module_header.h"

namespace kesto {

std::optional<EditionValues> OldHostEdition(uint8_t variant, uint8_t editionLines) {
    // The line count is ignored here; any variant other than 1 is searched as variant 0.
    if (variant == 1) return kVariant1Edition;
    for (const EditionValues& row : kVariant0Editions) {
        if (row.editionLines == editionLines) return row;
    }
    return std::nullopt;
}

namespace {

constexpr size_t kRowBytes = 5 * 2;
// 4 rows of 10 bytes, the 0 word and one more row: 40 + 2 + 10 = 52.
static_assert(std::size(kVariant0Editions) * kRowBytes + 2 + kRowBytes == header::kOldHostTablesSize);

FarPtr WriteRow(HostMemory& memory, FarPtr at, const EditionValues& row) {
    const uint16_t words[] = {row.editionLines, row.hostIdTextOffset, row.perfBlockOffset, row.perfParamsOffset,
                              row.clearTextOffset};
    for (uint16_t word : words) {
        memory.SetWord(at, word);
        at = at + 2;
    }
    return at;
}

}  // namespace

void WriteOldHostTables(HostMemory& memory, FarPtr at) {
    for (const EditionValues& row : kVariant0Editions) at = WriteRow(memory, at, row);
    // This word lands at offset 40, and at stays there, so the last row starts at + 2.
    memory.SetWord(at, 0);
    WriteRow(memory, at + 2, kVariant1Edition);
}

}  // namespace kesto
