// The fixed header at the start of the module image in host memory, through
// which host and module meet. Offsets are from the start of the image; words
// are little-endian; a far pointer is an offset word followed by a segment word.
#pragma once

#include <cstdint>

#include "platform/memory/host_memory.h"

namespace kesto::header {

inline constexpr uint16_t kFitCheckJump = 0x00;
inline constexpr uint16_t kInvokeJump = 0x03;
inline constexpr uint16_t kAbortJump = 0x06;
inline constexpr uint16_t kUdataParagraphs = 0x09;
inline constexpr uint16_t kModuleId = 0x0B;
inline constexpr uint16_t kWaitForEventSlot = 0x0C;
inline constexpr uint16_t kYieldSlot = 0x10;
inline constexpr uint16_t kReadKeySlot = 0x14;
inline constexpr uint16_t kPeekKeySlot = 0x18;
inline constexpr uint16_t kPrintHostTextSlot = 0x20;
inline constexpr uint16_t kPrintTextSlot = 0x24;
inline constexpr uint16_t kEndOutputHookSlot = 0x28;
inline constexpr uint16_t kSwitchLineContextSlot = 0x2C;
inline constexpr uint16_t kSetTimerSlot = 0x30;
inline constexpr uint16_t kSetTerminalModeSlot = 0x34;
inline constexpr uint16_t kCallerRecordPtr = 0x40;
inline constexpr uint16_t kDosCallSlot = 0x44;
inline constexpr uint16_t kOutputCallback = 0x48;
inline constexpr uint16_t kLineNumber = 0x4A;
inline constexpr uint16_t kHighestLine = 0x4B;
inline constexpr uint16_t kStatusFlags = 0x4C;
inline constexpr uint16_t kHostVersion = 0x4D;
inline constexpr uint16_t kSignature = 0x4E;  // "OMU"
inline constexpr uint16_t kRevision = 0x51;   // 0x12
inline constexpr uint16_t kHostInfoPtr = 0x52;
inline constexpr uint16_t kTickCounterPtr = 0x56;
inline constexpr uint16_t kRunHostFunctionSlot = 0x5E;
inline constexpr uint16_t kUserDataStoreSlot = 0x62;
inline constexpr uint16_t kSecondInvokeJump = 0x77;
inline constexpr uint16_t kMapLineContextSlot = 0x7A;
inline constexpr uint16_t kHostRequestSlot = 0x7E;
inline constexpr uint16_t kLineControlSlot = 0x82;
inline constexpr uint16_t kPrinterSlot = 0x86;
inline constexpr uint16_t kPatchArea = 0x92;
inline constexpr uint16_t kPatchAreaSize = 918;
inline constexpr uint16_t kOldHostTables = 0x428;
inline constexpr uint16_t kOldHostTablesSize = 52;
inline constexpr uint16_t kHeaderSize = 0x45C;

// Host service slots, in header order; the host fills each with a non-zero
// far pointer (MapLineContext may be 0 when the host does not offer it).
inline constexpr uint16_t kServiceSlots[] = {
    kWaitForEventSlot, kYieldSlot,           kReadKeySlot,           kPeekKeySlot,        kPrintHostTextSlot,
    kPrintTextSlot,    kEndOutputHookSlot,   kSwitchLineContextSlot, kSetTimerSlot,       kSetTerminalModeSlot,
    kDosCallSlot,      kRunHostFunctionSlot, kUserDataStoreSlot,     kMapLineContextSlot, kHostRequestSlot,
    kLineControlSlot,  kPrinterSlot,
};

inline constexpr uint16_t kImageUdataParagraphs = 3070;  // 49,120 bytes
inline constexpr uint32_t kUdataSize = uint32_t{kImageUdataParagraphs} * 16;
inline constexpr uint8_t kImageModuleId = 0xCD;
inline constexpr uint8_t kImageHostVersion = 0xC0;
inline constexpr uint8_t kImageRevision = 0x12;
inline constexpr uint16_t kFitParagraphs = 3868;

// statusFlags bits the module reports.
inline constexpr uint8_t kStatusRan = 0x20;
inline constexpr uint8_t kStatusRefused = 0x10;

// Offset of the output-callback entry in the module's code; any non-zero value
// tells the host that a callback is installed.
inline constexpr uint16_t kOutputCallbackEntry = 0x0F00;

// Writes the image's own part of the header (entry jumps, sizes, identity,
// patch area, old-host tables) at the start of the image.
void WriteImage(HostMemory& memory, uint16_t imageSegment);

}  // namespace kesto::header
