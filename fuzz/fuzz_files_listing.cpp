// Arbitrary bytes as DOS's system file tables: the walk of the chain must
// end, stay in the listing's bounds and give whole slots, five to a line.
//
// Input: byte 0 picks the entry size (bit 0: the shorter entries of DOS 3)
// and how much room the listing has (the rest, in slots); the other bytes
// are the memory from the first block on, 64 KiB at most. Blocks may point
// anywhere in the address space, to themselves or to each other.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/file_tables.h"
#include "inspect/open_files.h"
#include "platform/memory/host_memory.h"

namespace {

using namespace kesto;

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr uint16_t kSegment = 0x2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static HostMemory memory;
    memory.Fill(FarPtr{0, kSegment}, 0x10000, 0);
    const size_t bytes = size - 1 < 0x10000 ? size - 1 : 0x10000;
    memory.Write(FarPtr{0, kSegment}, {data + 1, bytes});
    const uint16_t entrySize = sft::EntrySize((data[0] & 1) != 0 ? 3 : 4);
    const size_t slots = data[0] >> 1;
    std::vector<uint8_t> out(slots * 15 + 1, 0xEE);
    const size_t n = BuildFilesListing(memory, FarPtr{0, kSegment}, entrySize, out);
    Check(n < out.size());
    Check(out[n] == 0);
    // Slots of 14 characters, a line break after every fifth.
    size_t column = 0;
    for (size_t at = 0; at < n;) {
        if (column == 5) {
            Check(out[at] == '\r');
            column = 0;
            ++at;
            continue;
        }
        Check(at + 14 <= n);
        for (size_t i = 0; i < 14; ++i) Check(out[at + i] != 0);
        at += 14;
        ++column;
    }
    return 0;
}
