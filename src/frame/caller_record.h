// The caller record: the calling user's 512-byte userlog record, which the
// host keeps for each line in its caller context and names in the module
// header. These are the bytes host and module read; the whole layout is the
// userlog's (userlog/user_record.h), which takes these offsets from here.
#pragma once

#include <cstdint>

#include "platform/memory/host_memory.h"

namespace kesto {

namespace caller {
inline constexpr uint16_t kRecordSize = 512;
inline constexpr uint16_t kName = 0x00;  // 0-terminated, at most 31 characters
inline constexpr uint16_t kPriv = 0x3A;
inline constexpr uint16_t kTerminalFlags = 0x3E;  // the bits below
inline constexpr uint16_t kWidth = 0x3F;
inline constexpr uint16_t kMore = 0xA9;  // screen lines minus 1; 0 = not set (23 lines)

// Terminal flag bits; bits 2, 4, 5 and 7 are the host's.
inline constexpr uint8_t kGraphicsBit = 0x01;
inline constexpr uint8_t kAnsiBit = 0x02;
inline constexpr uint8_t kUpperCaseBit = 0x08;
inline constexpr uint8_t kLineFeedBit = 0x40;

// More = 0 means "not set"; paging then uses this many lines.
inline constexpr uint8_t kDefaultPagingLines = 23;
}  // namespace caller

// A typed view of one caller record in host memory.
class CallerRecordView {
public:
    CallerRecordView(HostMemory& memory, FarPtr at) : memory_(memory), at_(at) {}

    FarPtr At() const { return at_; }
    uint8_t TerminalFlags() const { return memory_.Byte(at_ + caller::kTerminalFlags); }
    bool Graphics() const { return (TerminalFlags() & caller::kGraphicsBit) != 0; }
    bool Ansi() const { return (TerminalFlags() & caller::kAnsiBit) != 0; }
    bool LineFeeds() const { return (TerminalFlags() & caller::kLineFeedBit) != 0; }
    uint8_t Width() const { return memory_.Byte(at_ + caller::kWidth); }
    uint8_t More() const { return memory_.Byte(at_ + caller::kMore); }

    void SetTerminalFlag(uint8_t bit, bool on) {
        uint8_t flags = TerminalFlags();
        flags = on ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit);
        memory_.SetByte(at_ + caller::kTerminalFlags, flags);
    }
    void SetWidth(uint8_t width) { memory_.SetByte(at_ + caller::kWidth, width); }
    void SetMore(uint8_t more) { memory_.SetByte(at_ + caller::kMore, more); }

private:
    HostMemory& memory_;
    FarPtr at_;
};

}  // namespace kesto
