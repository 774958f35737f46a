// Little-endian words and double words in byte arrays: record layouts, host
// tables and the module's stored blocks keep their numbers low byte first.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kesto {

constexpr uint16_t LoadLe16(std::span<const uint8_t> bytes, size_t offset) {
    assert(offset <= bytes.size() && bytes.size() - offset >= 2);
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

constexpr uint32_t LoadLe32(std::span<const uint8_t> bytes, size_t offset) {
    assert(offset <= bytes.size() && bytes.size() - offset >= 4);
    return uint32_t{bytes[offset]} | (uint32_t{bytes[offset + 1]} << 8) | (uint32_t{bytes[offset + 2]} << 16) |
           (uint32_t{bytes[offset + 3]} << 24);
}

constexpr void StoreLe16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
    assert(offset <= bytes.size() && bytes.size() - offset >= 2);
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

constexpr void StoreLe32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    assert(offset <= bytes.size() && bytes.size() - offset >= 4);
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace kesto
