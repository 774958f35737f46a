// The host's real-mode address space: one byte array addressed as
// segment:offset, with little-endian accessors. Every access is bounds-checked:
// a read outside the space gives 0, a write outside it is dropped, and both are
// counted so tests can assert that nothing strayed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kesto {

// A real-mode far pointer: offset word, then segment word, as stored in memory.
struct FarPtr {
    uint16_t offset = 0;
    uint16_t segment = 0;

    constexpr uint32_t Linear() const { return (uint32_t{segment} << 4) + offset; }
    constexpr bool IsNull() const { return offset == 0 && segment == 0; }
    constexpr FarPtr operator+(uint16_t delta) const { return FarPtr{static_cast<uint16_t>(offset + delta), segment}; }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

class HostMemory {
public:
    // 1 MiB plus the high memory area that segment 0xFFFF reaches.
    static constexpr uint32_t kSize = 0x10FFF0;

    HostMemory();

    uint8_t Byte(FarPtr at) const { return ByteAt(at.Linear()); }
    // Words are read and written on every print: here, so they inline.
    uint16_t Word(FarPtr at) const {
        const uint32_t l = at.Linear();
        if (l + 1 < kSize) return static_cast<uint16_t>(bytes_[l] | (bytes_[l + 1] << 8));
        return static_cast<uint16_t>(ByteAt(l) | (ByteAt(l + 1) << 8));
    }
    uint32_t Dword(FarPtr at) const;
    FarPtr Far(FarPtr at) const;

    void SetByte(FarPtr at, uint8_t value) { SetByteAt(at.Linear(), value); }
    void SetWord(FarPtr at, uint16_t value) {
        const uint32_t l = at.Linear();
        if (l + 1 < kSize) {
            bytes_[l] = static_cast<uint8_t>(value);
            bytes_[l + 1] = static_cast<uint8_t>(value >> 8);
            return;
        }
        SetByteAt(l, static_cast<uint8_t>(value));
        SetByteAt(l + 1, static_cast<uint8_t>(value >> 8));
    }
    void SetDword(FarPtr at, uint32_t value);
    void SetFar(FarPtr at, FarPtr value);

    // Block copies; bytes beyond the end read as 0 and are not written.
    void Read(FarPtr at, std::span<uint8_t> out) const;
    void Write(FarPtr at, std::span<const uint8_t> bytes);
    void Fill(FarPtr at, size_t count, uint8_t value);

    // Copies a text that ends at 0x00 or 0x80 (the terminator included) into
    // out, at most out.size() bytes; returns the bytes copied.
    size_t ReadText(FarPtr at, std::span<uint8_t> out) const;

    uint8_t ByteAt(uint32_t linear) const {
        if (linear < kSize) return bytes_[linear];
        ++outOfBounds_;
        return 0;
    }
    void SetByteAt(uint32_t linear, uint8_t value) {
        if (linear < kSize) {
            bytes_[linear] = value;
        } else {
            ++outOfBounds_;
        }
    }

    // Accesses that fell outside the address space since construction.
    size_t OutOfBoundsCount() const { return outOfBounds_; }

private:
    // How many of count bytes from linear lie inside the address space.
    static size_t Inside(uint32_t linear, size_t count) {
        return linear >= kSize ? 0 : std::min<size_t>(count, kSize - linear);
    }

    std::vector<uint8_t> bytes_;
    mutable size_t outOfBounds_ = 0;
};

}  // namespace kesto
