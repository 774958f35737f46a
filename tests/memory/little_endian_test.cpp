/*
 * Checks that 16- and 32-bit values are stored with the low byte first, at odd offsets too, and
 * load back unchanged.
 */
#include "platform/memory/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace kesto {
namespace {

TEST(LittleEndian, LowByteFirst) {
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
        bool dword;
        std::array<uint8_t, 6> bytes;  // the buffer after the store, from 0xEE
    };
    // The rows at the end fill the buffer to its last byte: 4 + 2 and 2 + 4 are both 6.
    const Case cases[] = {
        {"word at 0", 0, 0x1234, false, {0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"word at the end", 4, 0xFF00, false, {0xEE, 0xEE, 0xEE, 0xEE, 0x00, 0xFF}},
        {"word odd offset", 1, 0x0001, false, {0xEE, 0x01, 0x00, 0xEE, 0xEE, 0xEE}},
        {"dword at 0", 0, 0x12345678, true, {0x78, 0x56, 0x34, 0x12, 0xEE, 0xEE}},
        {"dword at the end", 2, 0xDEADBEEF, true, {0xEE, 0xEE, 0xEF, 0xBE, 0xAD, 0xDE}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::array<uint8_t, 6> buffer;
        // The filler shows that a store changes just its own 2 or 4 bytes.
        buffer.fill(0xEE);
        if (row.dword) {
            StoreLe32(buffer, row.offset, row.value);
            EXPECT_EQ(LoadLe32(buffer, row.offset), row.value);
        } else {
            StoreLe16(buffer, row.offset, static_cast<uint16_t>(row.value));
            EXPECT_EQ(LoadLe16(buffer, row.offset), row.value);
        }
        EXPECT_EQ(buffer, row.bytes);
    }
}

// Evaluated by the compiler for the assertion below, so the build fails if either function stops
// being usable in constant expressions.
constexpr uint16_t StoredAndLoaded() {
    std::array<uint8_t, 2> b{};
    StoreLe16(b, 0, 0xBEEF);
    return LoadLe16(b, 0);
}
static_assert(StoredAndLoaded() == 0xBEEF);

}  // namespace
}  // namespace kesto
