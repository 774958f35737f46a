// DOS's own structures in host memory, in the layout DOS 4 and later use:
// the running process's PSP with its handle table, the list of lists, the
// character device headers and the system file tables.
#pragma once

#include <cstdint>

#include "frame/file_tables.h"
#include "platform/memory/host_memory.h"

namespace kesto::dos {

namespace psp {
inline constexpr uint16_t kInt20 = 0x00;
inline constexpr uint16_t kMemoryTop = 0x02;
inline constexpr uint16_t kParent = 0x16;
inline constexpr uint16_t kDefaultHandles = 0x18;  // 20 bytes
inline constexpr uint16_t kEnvironment = 0x2C;
inline constexpr uint16_t kHandleCount = 0x32;
inline constexpr uint16_t kHandleTable = 0x34;  // far pointer
inline constexpr uint16_t kDosCall = 0x50;      // INT 21h, RETF
inline constexpr uint16_t kCommandTail = 0x80;
inline constexpr uint16_t kSize = 0x100;
}  // namespace psp

namespace lol {
inline constexpr int kFirstMcb = -2;  // word, before the list itself
inline constexpr uint16_t kFirstDpb = 0x00;
inline constexpr uint16_t kFirstSft = 0x04;
inline constexpr uint16_t kClockDevice = 0x08;
inline constexpr uint16_t kConDevice = 0x0C;
inline constexpr uint16_t kMaxSectorBytes = 0x10;
inline constexpr uint16_t kBlockDevices = 0x20;
inline constexpr uint16_t kLastDrive = 0x21;
inline constexpr uint16_t kNulDevice = 0x22;  // an 18-byte device header
}  // namespace lol

namespace device {
inline constexpr uint16_t kNext = 0x00;
inline constexpr uint16_t kAttributes = 0x04;
inline constexpr uint16_t kName = 0x0A;  // 8 bytes, blank-padded
inline constexpr uint16_t kSize = 0x12;
}  // namespace device

namespace sft {
// The block header, handle count, name and extension as the reports read them.
using namespace ::kesto::sft;

inline constexpr uint16_t kOpenMode = 0x02;
inline constexpr uint16_t kAttribute = 0x04;
inline constexpr uint16_t kDeviceInfo = 0x05;
inline constexpr uint16_t kDevicePointer = 0x07;
inline constexpr uint16_t kStartCluster = 0x0B;
inline constexpr uint16_t kTime = 0x0D;
inline constexpr uint16_t kDate = 0x0F;
inline constexpr uint16_t kSize = 0x11;
inline constexpr uint16_t kPosition = 0x15;
inline constexpr uint16_t kOwnerPsp = 0x31;  // within the shorter entries of DOS 3 too

// Device information word: bit 7 a device; for files bits 0-5 the drive
// (0 = A) and bit 6 set while the file has not been written.
inline constexpr uint16_t kIsDevice = 0x0080;
inline constexpr uint16_t kNotWritten = 0x0040;
}  // namespace sft

// Where the structures lie in the 64 KiB tables area.
struct TablesLayout {
    uint16_t segment = 0;
    uint16_t handleCount = 0;
    uint16_t fileCount = 0;
    uint16_t firstBlockCount = 0;
    uint16_t entrySize = sft::kEntrySize;
    FarPtr psp;
    FarPtr conDevice, auxDevice, prnDevice;
    FarPtr caseMap;
    FarPtr listOfLists;
    FarPtr handleTable;
    FarPtr firstBlock, secondBlock;

    // Handle and entry counts are held to what the area and the one-byte
    // handle table entries allow. The entries are as long as the DOS version
    // makes them; the PSP is at pspSegment, or at the start of the area when
    // that is 0.
    static TablesLayout For(uint16_t segment, uint16_t handles, uint16_t files, uint8_t dosMajorVersion = 4,
                            uint16_t pspSegment = 0);
    FarPtr Entry(uint16_t index) const;
};

// Writes the PSP, device headers, list of lists and empty tables; returns
// the layout.
const TablesLayout& WriteTables(HostMemory& memory, const TablesLayout& layout, uint16_t environmentSegment,
                                uint8_t blockDevices);

}  // namespace kesto::dos
