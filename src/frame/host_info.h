// The host's layout, imported from its information table at every invocation
// and shared by all lines, with fixed values for older hosts.
#pragma once

#include <cstdint>

#include "platform/memory/host_memory.h"

namespace kesto {

// The host version whose information table has its second part.
inline constexpr uint8_t kFullLayoutHostVersion = 0xC3;

// Offsets of the host information table (bytes from its start).
namespace hostinfo {
inline constexpr uint16_t kLineTableSegment = 0x00;
inline constexpr uint16_t kLineUdataWordBase = 0x02;
inline constexpr uint16_t kLineRecordBase = 0x04;
inline constexpr uint16_t kLineRecordSize = 0x06;
inline constexpr uint16_t kLanguageTextStart = 0x08;
inline constexpr uint16_t kEditionLines = 0x0A;
inline constexpr uint16_t kCommBufferParas = 0x0C;
inline constexpr uint16_t kMemoryControlPtr = 0x0E;
inline constexpr uint16_t kIndexEntrySizePtr = 0x12;
inline constexpr uint16_t kIndexEntryCountPtr = 0x16;
inline constexpr uint16_t kModuleCodeInfoPtr = 0x1A;
inline constexpr uint16_t kLanguageTextEndPtr = 0x1E;
inline constexpr uint16_t kStackedCodePagesPtr = 0x22;
inline constexpr uint16_t kModuleUdataParasPtr = 0x26;
inline constexpr uint16_t kUserDataParasPtr = 0x2A;
inline constexpr uint16_t kSharedCodeEndPtr = 0x2E;
inline constexpr uint16_t kIndexUserNamePtr = 0x32;
inline constexpr uint16_t kUserlogHandlePtr = 0x36;
inline constexpr uint16_t kSecurityBlockOffset = 0x3A;
inline constexpr uint16_t kLineStatusOffset = 0x3C;
inline constexpr uint16_t kShutdownFlagsOffset = 0x3E;
inline constexpr uint16_t kTransferFlagOffset = 0x40;
// Second part, supplied by 0xC3 hosts only.
inline constexpr uint16_t kStatsTextOffset = 0x50;
inline constexpr uint16_t kStatsTextSegment = 0x52;
inline constexpr uint16_t kLongQuantaOffset = 0x54;
inline constexpr uint16_t kOverrideTextOffset = 0x56;
inline constexpr uint16_t kOverrideFlagsOffset = 0x58;
inline constexpr uint16_t kMenuNameOffset = 0x5A;
inline constexpr uint16_t kConnectionOffset = 0x5C;
inline constexpr uint16_t kFallbackBpsOffset = 0x5E;
inline constexpr uint16_t kTaskBlockOffset = 0x60;
inline constexpr uint16_t kMessageBufferOffset = 0x62;
inline constexpr uint16_t kForcedLogoffValue = 0x64;
inline constexpr uint16_t kHostIdTextOffset = 0x66;
inline constexpr uint16_t kPerfParamsOffset = 0x74;
inline constexpr uint16_t kClearTextOffset = 0x76;
inline constexpr uint16_t kClearTextSegment = 0x78;
inline constexpr uint16_t kFullTableSize = 0x7A;
}  // namespace hostinfo

// A caller context's display overrides: texts the host shows in place of a
// line's name, speed, menu and function, each in use while its flag byte is
// not 0.
namespace display_override {
inline constexpr uint16_t kNameText = 0x00;
inline constexpr uint16_t kBpsText = 0x15;
inline constexpr uint16_t kMenuText = 0x1D;
inline constexpr uint16_t kFunctionText = 0x25;
inline constexpr uint16_t kFunctionWidth = 5;
// The flag bytes, in this order.
inline constexpr uint16_t kBpsFlag = 0;
inline constexpr uint16_t kNameFlag = 1;
inline constexpr uint16_t kMenuFlag = 2;
inline constexpr uint16_t kFunctionFlag = 3;
}  // namespace display_override

struct HostLayout {
    uint16_t hostDataSegment = 0;
    uint16_t lineTableSegment = 0;
    uint16_t lineUdataWordBase = 0;
    uint16_t lineRecordBase = 0;
    uint16_t lineRecordSize = 0;
    uint16_t languageTextStart = 0;
    uint8_t editionLines = 0;
    uint16_t commBufferParas = 0;
    FarPtr memoryControlPtr;
    uint16_t indexEntrySize = 0;
    uint16_t indexEntrySizeOffset = 0;
    uint16_t indexEntryCount = 0;
    FarPtr moduleCodeInfoPtr;
    uint16_t languageTextEnd = 0;
    uint16_t stackedCodePages = 0;
    FarPtr moduleUdataParasPtr;
    FarPtr userDataParasPtr;
    FarPtr sharedCodeEndPtr;
    FarPtr indexUserNamePtr;
    uint16_t userlogHandle = 0;
    uint16_t securityBlockOffset = 0;
    uint16_t lineStatusOffset = 0;
    uint16_t shutdownFlagsOffset = 0;
    uint16_t transferFlagOffset = 0;

    uint16_t statsTextOffset = 0;
    uint16_t statsTextSegment = 0;
    uint16_t longQuantaOffset = 0;
    uint16_t overrideTextOffset = 0;
    uint16_t overrideFlagsOffset = 0;
    uint16_t menuNameOffset = 0;
    uint16_t connectionOffset = 0;
    uint16_t fallbackBpsOffset = 0;
    uint16_t taskBlockOffset = 0;
    uint16_t messageBufferOffset = 0;
    uint16_t forcedLogoffValue = 0;
    uint16_t hostIdTextOffset = 0;
    uint16_t perfParamsOffset = 0;
    uint16_t perfBlockOffset = 0;
    uint16_t clearTextOffset = 0;
    uint16_t clearTextSegment = 0;

    // Derived addresses in lineTableSegment.
    uint16_t longQuantaTags = 0;
    uint16_t idleTotal = 0;
    uint16_t diskTimes = 0;
    uint16_t busyTimes = 0;
    uint16_t respCounts = 0;
    uint16_t respTimes = 0;
    uint16_t turnCounts = 0;
    uint16_t turnTimes = 0;
    uint16_t thptCounts = 0;
    uint16_t thptTimes = 0;
    uint16_t restartWords = 0;

    uint8_t layoutVariant = 0;
};

}  // namespace kesto
