// The host's per-line status record in the line table: line n's lies at
// lineRecordBase + n * lineRecordSize, and the two bytes before it belong to
// it too. The host keeps it; the console reads it and writes a few fields.
#pragma once

#include <cstdint>

namespace kesto::linerecord {

inline constexpr int kRestartRequest = -2;
inline constexpr int kFlags = -1;
inline constexpr uint16_t kUserDataWord = 0x00;  // 0 = the line's user data is in expanded memory
inline constexpr uint16_t kPort = 0x10;          // 0 = the line has no port
inline constexpr uint16_t kKillWord = 0x14;
inline constexpr uint16_t kMessageFlags = 0x17;
inline constexpr uint16_t kState = 0x26;
inline constexpr uint16_t kLineControl = 0x27;
inline constexpr uint16_t kFunction = 0x28;
inline constexpr uint16_t kBpsFlags = 0x40;  // bit 7: show the bps bright
inline constexpr uint16_t kMonitoredBy = 0x48;

}  // namespace kesto::linerecord
