// The host information table the stand-in offers the module, and where the
// host keeps the data it describes. A full-layout host (0xC3) places its data
// where it likes and says so in the table; an older host (0xC1) keeps it where
// that release kept it, which the module knows from its own fixed values.
#pragma once

#include <cstdint>

#include "platform/host/host_settings.h"
#include "platform/memory/host_memory.h"

namespace kesto::host {

// The statistics block in the line table: ten longest quanta and their
// tags, three spare words, the idle total, then arrays indexed by line
// 0..editionLines.
struct StatisticsBlock {
    uint16_t longQuanta = 0;
    uint16_t longQuantaTags = 0;
    uint16_t idleTotal = 0;   // dword
    uint16_t diskTimes = 0;   // dwords
    uint16_t busyTimes = 0;   // dwords
    uint16_t respCounts = 0;  // words from here on
    uint16_t respTimes = 0;
    uint16_t turnCounts = 0;
    uint16_t turnTimes = 0;
    uint16_t thptCounts = 0;
    uint16_t thptTimes = 0;
    uint16_t restartWords = 0;
    uint16_t end = 0;
};

struct HostInfoPlan {
    uint8_t layoutVariant = 2;  // 0 and 1 older hosts, 2 full layout

    // In the host's data segment (also its stack segment).
    uint16_t hostDataBytes = 0;
    uint16_t shutdownFlags = 0;
    uint16_t tickCounter = 0;
    uint16_t table = 0;
    uint16_t memoryControl = 0;     // control words at +0, +2, +6
    uint16_t moduleCodeInfo = 0;    // word +2: segment where option-module code begins
    uint16_t languageTextEnd = 0;   // word
    uint16_t stackedCodePages = 0;  // word
    uint16_t moduleUdataParas = 0;  // word
    uint16_t userDataParas = 0;     // word
    uint16_t sharedCodeEnd = 0;     // word
    uint16_t userlogHandle = 0;     // word
    uint16_t indexEntrySize = 0;    // word
    uint16_t indexEntryCount = 0;   // word
    uint16_t statsText = 0;         // 266 bytes
    uint16_t clearText = 0;         // 0 = the host has none
    uint16_t perfParams = 0;        // 2 words; 0 = none
    uint16_t perfBlock = 0;         // 248 bytes

    // In the host's code segment.
    uint16_t hostIdText = 0;  // 0 = none
    uint16_t indexUserNameEntry = 0;

    // In the line table segment.
    uint16_t lineTableBytes = 0;
    uint16_t lineRecordBase = 0;
    uint16_t lineRecordSize = 0;
    uint16_t lineUdataWordBase = 0;
    StatisticsBlock statistics;

    // In each line's caller context (its caller record at offset 0).
    uint32_t contextBytes = 0;
    uint16_t securityBlock = 0;  // 5 bytes
    uint16_t lineStatus = 0;     // 0xFF = a caller is logged on
    uint16_t transferFlag = 0;
    uint16_t menuName = 0;    // the name at +4
    uint16_t connection = 0;  // flag, bps index, second bps index
    uint16_t fallbackBps = 0;
    uint16_t overrideText = 0;   // the texts of frame/host_info.h display_override
    uint16_t overrideFlags = 0;  // their flags, the same
    uint16_t taskBlockPointer = 0;
    uint16_t taskBlock = 0;      // the block the pointer names, in the same context
    uint16_t messageBuffer = 0;  // 72 bytes
    uint16_t forcedLogoffValue = 0;
};

inline constexpr size_t kStatsTextBytes = 266;
inline constexpr size_t kPerfBlockBytes = 248;
inline constexpr size_t kMessageBufferBytes = 72;
inline constexpr size_t kMaxLineRecords = 97;

// Decides every place for the host the settings describe.
HostInfoPlan PlanHostInfo(const HostSettings& settings);

struct HostSegments {
    uint16_t hostData = 0;
    uint16_t lineTable = 0;
    uint16_t code = 0;
    uint16_t moduleImage = 0;    // where the option-module code begins
    uint16_t languageText = 0;   // where the language text begins
    uint16_t sharedCodeEnd = 0;  // where the host's code ends
    uint16_t commBufferParas = 0x0080;
    uint16_t memoryTop = 0xA000;  // top of conventional memory
};

// Writes the information table and the host data it points to: the host
// words, memory control words, index figures, statistics texts, performance
// parameters, clear-screen and identification texts.
void WriteHostInfo(HostMemory& memory, const HostInfoPlan& plan, const HostSettings& settings,
                   const HostSegments& segments);

}  // namespace kesto::host
