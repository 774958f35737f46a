#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/memory/host_memory.h"

namespace kesto {
namespace {

// The last byte segment 0xFFFF reaches, and a pointer two bytes before it.
constexpr FarPtr kLastByte{0xFFFF, 0xFFFF};
constexpr FarPtr kTwoBeforeEnd{0xFFFD, 0xFFFF};

// Blocks that run past the end of the address space: what lies inside is
// read and written, what lies beyond reads as 0, is not written, and counts
// once per byte.
TEST(HostMemory, BlocksAcrossTheEndKeepToTheBytesInside) {
    HostMemory memory;
    const std::array<uint8_t, 5> bytes{1, 2, 3, 4, 5};
    memory.Write(kTwoBeforeEnd, bytes);
    EXPECT_EQ(memory.OutOfBoundsCount(), 2u);

    std::array<uint8_t, 5> back{9, 9, 9, 9, 9};
    memory.Read(kTwoBeforeEnd, back);
    EXPECT_EQ(back, (std::array<uint8_t, 5>{1, 2, 3, 0, 0}));
    EXPECT_EQ(memory.OutOfBoundsCount(), 4u);

    memory.Fill(kTwoBeforeEnd, 4, 0xAA);
    EXPECT_EQ(memory.OutOfBoundsCount(), 5u);
    EXPECT_EQ(memory.Byte(kTwoBeforeEnd), 0xAA);
    EXPECT_EQ(memory.Byte(kLastByte), 0xAA);
    EXPECT_EQ(memory.Word(kLastByte), 0x00AA) << "the byte beyond reads as 0";
    EXPECT_EQ(memory.Dword(kTwoBeforeEnd), 0x00AAAAAAu);
    EXPECT_EQ(memory.OutOfBoundsCount(), 7u);
}

TEST(HostMemory, ATextEndsAtItsTerminatorOrAtTheEndOfTheAddressSpace) {
    struct Case {
        FarPtr at;
        std::vector<uint8_t> stored;
        size_t room;
        size_t copied;
        size_t beyond;  // reads past the end
    };
    const Case cases[] = {
        {{0x0100, 0x1000}, {'A', 'B', 0x00, 'C'}, 8, 3, 0},
        {{0x0100, 0x1000}, {'A', 0x80, 'B'}, 8, 2, 0},
        {{0x0100, 0x1000}, {'A', 'B', 'C', 'D'}, 2, 2, 0},
        {kTwoBeforeEnd, {'A', 'B', 'C'}, 8, 4, 1},
    };
    for (const Case& c : cases) {
        HostMemory memory;
        memory.Write(c.at, c.stored);
        const size_t before = memory.OutOfBoundsCount();
        std::vector<uint8_t> out(c.room, 0xEE);
        EXPECT_EQ(memory.ReadText(c.at, out), c.copied) << c.at.offset;
        EXPECT_EQ(memory.OutOfBoundsCount() - before, c.beyond) << c.at.offset;
        if (c.beyond != 0) {
            EXPECT_EQ(out[c.copied - 1], 0) << "the byte beyond ends the text as a 0";
        }
    }
}

}  // namespace
}  // namespace kesto
