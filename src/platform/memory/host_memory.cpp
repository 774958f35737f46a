/*
 * Implements the accesses to the emulated real-mode address space that span several bytes. Each
 * one turns the far pointer into a linear address, handles the part that lies inside the array
 * directly and accounts for the rest as strays. The text reader also stops at a terminator. Even
 * const reads can change the stray counter, which is mutable.
 */
#include "platform/memory/host_memory.h"

#include <cstring>

namespace kesto {

HostMemory::HostMemory() : bytes_(kSize, 0) {}

// Multi-byte values and blocks are copied straight from the bytes that lie
// inside; only the part beyond the end goes byte by byte, as reads of 0.

uint32_t HostMemory::Dword(FarPtr at) const {
    // The start itself is always inside: FFFF:FFFF gives 0x10FFEF, the last byte. Only the bytes
    // after it can stray.
    uint32_t l = at.Linear();
    if (Inside(l, 4) == 4) {
        return uint32_t{bytes_[l]} | (uint32_t{bytes_[l + 1]} << 8) | (uint32_t{bytes_[l + 2]} << 16) |
               (uint32_t{bytes_[l + 3]} << 24);
    }
    // Each missing byte counts as one stray, so a read at 0x10FFEE adds two.
    return uint32_t{ByteAt(l)} | (uint32_t{ByteAt(l + 1)} << 8) | (uint32_t{ByteAt(l + 2)} << 16) |
           (uint32_t{ByteAt(l + 3)} << 24);
}

// Adding 2 wraps the offset within the segment: at offset 0xFFFE the segment word comes from
// offset 0, whereas Dword runs on linearly.
FarPtr HostMemory::Far(FarPtr at) const { return FarPtr{Word(at), Word(at + 2)}; }

void HostMemory::SetDword(FarPtr at, uint32_t value) {
    uint32_t l = at.Linear();
    for (int i = 0; i < 4; ++i) SetByteAt(l + static_cast<uint32_t>(i), static_cast<uint8_t>(value >> (8 * i)));
}

void HostMemory::SetFar(FarPtr at, FarPtr value) {
    SetWord(at, value.offset);
    SetWord(at + 2, value.segment);
}

void HostMemory::Read(FarPtr at, std::span<uint8_t> out) const {
    uint32_t l = at.Linear();
    size_t inside = Inside(l, out.size());
    // An empty span may have a null data pointer, which memcpy must not get even for zero bytes.
    if (inside != 0) std::memcpy(out.data(), bytes_.data() + l, inside);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(inside), out.end(), uint8_t{0});
    outOfBounds_ += out.size() - inside;
}

void HostMemory::Write(FarPtr at, std::span<const uint8_t> bytes) {
    uint32_t l = at.Linear();
    size_t inside = Inside(l, bytes.size());
    if (inside != 0) std::memcpy(bytes_.data() + l, bytes.data(), inside);
    outOfBounds_ += bytes.size() - inside;
}

void HostMemory::Fill(FarPtr at, size_t count, uint8_t value) {
    uint32_t l = at.Linear();
    size_t inside = Inside(l, count);
    if (inside != 0) std::memset(bytes_.data() + l, value, inside);
    outOfBounds_ += count - inside;
}

size_t HostMemory::ReadText(FarPtr at, std::span<uint8_t> out) const {
    uint32_t l = at.Linear();
    size_t inside = Inside(l, out.size());
    const uint8_t* from = bytes_.data() + (inside != 0 ? l : 0);
    for (size_t i = 0; i < inside; ++i) {
        uint8_t c = from[i];
        out[i] = c;
        // The terminator is stored before this test, so the count includes it.
        if (c == 0x00 || c == 0x80) return i + 1;
    }
    // A full buffer may hold no terminator, and the count alone does not tell.
    if (inside == out.size()) return out.size();
    // The first byte beyond the end reads as 0, which ends the text.
    ++outOfBounds_;
    out[inside] = 0;
    return inside + 1;
}

}  // namespace kesto
