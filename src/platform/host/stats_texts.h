// The host's statistics texts: one 266-byte block of preformatted message and
// sysop figures in the host's data segment, which the console copies at each
// sample and shows as it stands. The caller numbers and the SYSOP's last
// logon come from the SYSOP record; a board without a message base has no
// messages, so its message figures are 0.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/memory/host_memory.h"
#include "userlog/user_record.h"

namespace kesto::host {

struct HostStatistics {
    uint32_t totalMessages = 0;
    uint32_t lastMessage = 0;
    uint32_t deletedMessages = 0;
    uint32_t lastReadBySysop = 0;
    uint32_t leftSinceThen = 0;  // messages after the last one the SYSOP read
    std::optional<LogonStamp> sysopLastOn;
    uint32_t nextCallNumber = 1;
    uint32_t callsSinceSysopLogon = 0;
};

// Offsets of the figures in the block, and their widths.
namespace statstext {
inline constexpr uint16_t kTotalMessages = 0x1C;     // 5
inline constexpr uint16_t kSysopLastOn = 0x34;       // 14: "MM/DD/YY hh:mm"
inline constexpr uint16_t kLastMessage = 0x5E;       // 5
inline constexpr uint16_t kLastReadBySysop = 0x7F;   // 5
inline constexpr uint16_t kDeletedMessages = 0xA0;   // 5
inline constexpr uint16_t kLeftSinceThen = 0xC1;     // 5
inline constexpr uint16_t kNextCallNumber = 0xDD;    // 10
inline constexpr uint16_t kCallsSinceLogon = 0x103;  // 5
}  // namespace statstext

// Rewrites "Number of next call" alone, as each logon moves it on.
void WriteNextCallNumber(HostMemory& memory, FarPtr at, uint32_t number);

// The figures a board without a message base shows, from its SYSOP record.
HostStatistics StatisticsFromSysop(const UserRecord& sysop);

// Writes the block at `at`: blanks with each figure right-aligned in its field.
void WriteStatsTexts(HostMemory& memory, FarPtr at, const HostStatistics& figures);

}  // namespace kesto::host
