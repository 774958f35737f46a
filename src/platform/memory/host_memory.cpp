#include "platform/memory/host_memory.h"

namespace kesto {

HostMemory::HostMemory() : bytes_(kSize, 0) {}

uint8_t HostMemory::ByteAt(uint32_t linear) const {
    if (linear >= kSize) {
        ++outOfBounds_;
        return 0;
    }
    return bytes_[linear];
}

void HostMemory::SetByteAt(uint32_t linear, uint8_t value) {
    if (linear >= kSize) {
        ++outOfBounds_;
        return;
    }
    bytes_[linear] = value;
}

uint16_t HostMemory::Word(FarPtr at) const {
    uint32_t l = at.Linear();
    return static_cast<uint16_t>(ByteAt(l) | (ByteAt(l + 1) << 8));
}

uint32_t HostMemory::Dword(FarPtr at) const {
    uint32_t l = at.Linear();
    return uint32_t{ByteAt(l)} | (uint32_t{ByteAt(l + 1)} << 8) | (uint32_t{ByteAt(l + 2)} << 16) |
           (uint32_t{ByteAt(l + 3)} << 24);
}

FarPtr HostMemory::Far(FarPtr at) const { return FarPtr{Word(at), Word(at + 2)}; }

void HostMemory::SetWord(FarPtr at, uint16_t value) {
    uint32_t l = at.Linear();
    SetByteAt(l, static_cast<uint8_t>(value));
    SetByteAt(l + 1, static_cast<uint8_t>(value >> 8));
}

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
    for (size_t i = 0; i < out.size(); ++i) out[i] = ByteAt(l + static_cast<uint32_t>(i));
}

void HostMemory::Write(FarPtr at, std::span<const uint8_t> bytes) {
    uint32_t l = at.Linear();
    for (size_t i = 0; i < bytes.size(); ++i) SetByteAt(l + static_cast<uint32_t>(i), bytes[i]);
}

void HostMemory::Fill(FarPtr at, size_t count, uint8_t value) {
    uint32_t l = at.Linear();
    for (size_t i = 0; i < count; ++i) SetByteAt(l + static_cast<uint32_t>(i), value);
}

size_t HostMemory::ReadText(FarPtr at, std::span<uint8_t> out) const {
    uint32_t l = at.Linear();
    for (size_t i = 0; i < out.size(); ++i) {
        uint8_t c = ByteAt(l + static_cast<uint32_t>(i));
        out[i] = c;
        if (c == 0x00 || c == 0x80) return i + 1;
    }
    return out.size();
}

}  // namespace kesto
