/*
 * Plans where DOS's structures lie in the tables area, then writes them into host memory.
 * TablesLayout::For settles the counts and far pointers without touching memory, and WriteTables
 * fills in the bytes from that plan. Entry finds one file entry in a table split over two chained
 * blocks, so it has to agree with the sizes and order used by the other two.
 */
#include "platform/dos/dos_tables.h"

#include <algorithm>
#include <string_view>

namespace kesto::dos {

namespace {

constexpr uint16_t kDevicesAt = 0x0100;
constexpr uint16_t kListAt = 0x0180;  // the 0x40 bytes before it are the list's negative part
constexpr uint16_t kHandleTableAt = 0x0200;
constexpr uint16_t kMaxHandles = 1024;
constexpr uint16_t kMinFiles = 8;
constexpr uint16_t kMaxFiles = 255;  // handle table entries are bytes; 0xFF is a free handle
constexpr uint16_t kFirstBlockEntries = 5;
constexpr FarPtr kEndOfChain{0xFFFF, 0xFFFF};

// Rounds up to a multiple of 16, so that 0x0214 becomes 0x0220 and 0x0220 stays.
uint16_t Align16(uint32_t offset) { return static_cast<uint16_t>((offset + 15) & ~uint32_t{15}); }

// Writes the link, attributes and name of one header; the rest of its bytes are left as they were.
// A short name is padded with blanks: "CON" gets five.
void WriteDevice(HostMemory& memory, FarPtr at, FarPtr next, uint16_t attributes, std::string_view name) {
    memory.SetFar(at + device::kNext, next);
    memory.SetWord(at + device::kAttributes, attributes);
    for (uint16_t i = 0; i < 8; ++i) {
        memory.SetByte(at + static_cast<uint16_t>(device::kName + i),
                       i < name.size() ? static_cast<uint8_t>(name[i]) : ' ');
    }
}

}  // namespace

TablesLayout TablesLayout::For(uint16_t segment, uint16_t handles, uint16_t files, uint8_t dosMajorVersion,
                               uint16_t pspSegment) {
    TablesLayout layout;
    layout.segment = segment;
    layout.handleCount = std::clamp<uint16_t>(handles, 20, kMaxHandles);
    // The lower bound leaves at least three entries for the second block and keeps WriteTables'
    // subtraction of the first block's five from wrapping.
    layout.fileCount = std::clamp<uint16_t>(files, kMinFiles, kMaxFiles);
    layout.firstBlockCount = kFirstBlockEntries;
    layout.entrySize = sft::EntrySize(dosMajorVersion);
    layout.psp = FarPtr{0, pspSegment != 0 ? pspSegment : segment};
    layout.conDevice = FarPtr{kDevicesAt, segment};
    layout.auxDevice = FarPtr{kDevicesAt + device::kSize, segment};
    layout.prnDevice = FarPtr{kDevicesAt + 2 * device::kSize, segment};
    // Three headers of 0x12 bytes from 0x0100 put this at 0x0136, below the list's negative part,
    // which starts at 0x0140.
    layout.caseMap = FarPtr{kDevicesAt + 3 * device::kSize, segment};
    layout.listOfLists = FarPtr{kListAt, segment};
    layout.handleTable = FarPtr{kHandleTableAt, segment};
    // The blocks follow the handle table, so their place moves with the handle count: 20 handles
    // end at 0x0214 and the first block starts at 0x0220.
    uint16_t first = Align16(uint32_t{kHandleTableAt} + layout.handleCount);
    layout.firstBlock = FarPtr{first, segment};
    layout.secondBlock =
        FarPtr{Align16(uint32_t{first} + sft::kFirstEntry + kFirstBlockEntries * layout.entrySize), segment};
    return layout;
}

// Index 4 is the last entry of the first block and index 5 the first of the second. The index is
// not checked, so it must be below fileCount.
FarPtr TablesLayout::Entry(uint16_t index) const {
    if (index < firstBlockCount) {
        return firstBlock + static_cast<uint16_t>(sft::kFirstEntry + index * entrySize);
    }
    return secondBlock + static_cast<uint16_t>(sft::kFirstEntry + (index - firstBlockCount) * entrySize);
}

// Hands back the reference it was given, not a copy, which lets DosState call it inside its
// initialiser list.
const TablesLayout& WriteTables(HostMemory& memory, const TablesLayout& layout, uint16_t environmentSegment,
                                uint8_t blockDevices) {
    FarPtr pspAt = layout.psp;
    memory.Fill(pspAt, psp::kSize, 0);
    // Words are stored low byte first, so this reads as the bytes CD 20, an INT 20h instruction.
    memory.SetWord(pspAt + psp::kInt20, 0x20CD);
    memory.SetWord(pspAt + psp::kMemoryTop, 0xA000);
    memory.SetWord(pspAt + psp::kParent, layout.segment);
    memory.Fill(pspAt + psp::kDefaultHandles, 20, 0xFF);
    memory.SetWord(pspAt + psp::kEnvironment, environmentSegment);
    memory.SetWord(pspAt + psp::kHandleCount, layout.handleCount);
    memory.SetFar(pspAt + psp::kHandleTable, layout.handleTable);
    memory.SetByte(pspAt + psp::kDosCall, 0xCD);
    memory.SetByte(pspAt + psp::kDosCall + 1, 0x21);
    memory.SetByte(pspAt + psp::kDosCall + 2, 0xCB);
    // The length byte before this stays 0 from the fill, which makes an empty command tail ending
    // in a carriage return.
    memory.SetByte(pspAt + psp::kCommandTail + 1, 0x0D);

    // NUL (in the list of lists) -> CON -> AUX -> PRN, as DOS chains them.
    FarPtr nul = layout.listOfLists + lol::kNulDevice;
    WriteDevice(memory, layout.conDevice, layout.auxDevice, 0x8013, "CON");
    WriteDevice(memory, layout.auxDevice, layout.prnDevice, 0x8000, "AUX");
    WriteDevice(memory, layout.prnDevice, kEndOfChain, 0xA0C0, "PRN");
    memory.SetByte(layout.caseMap, 0xCB);  // the country's case map routine: RETF

    FarPtr list = layout.listOfLists;
    // Clears 0x0140 to 0x01FF, right up to the handle table. The NUL header lies inside this
    // range, so it is written after the fill.
    memory.Fill(FarPtr{static_cast<uint16_t>(list.offset - 0x40), list.segment}, 0x40 + 0x80, 0);
    // The field sits at a negative offset, two bytes before the list, so the offset is worked out
    // as an int and then narrowed.
    memory.SetWord(FarPtr{static_cast<uint16_t>(list.offset + lol::kFirstMcb), list.segment}, 0);
    memory.SetFar(list + lol::kFirstSft, layout.firstBlock);
    memory.SetFar(list + lol::kClockDevice, layout.conDevice);
    memory.SetFar(list + lol::kConDevice, layout.conDevice);
    memory.SetWord(list + lol::kMaxSectorBytes, 512);
    memory.SetByte(list + lol::kBlockDevices, blockDevices);
    memory.SetByte(list + lol::kLastDrive, 26);
    WriteDevice(memory, nul, layout.conDevice, 0x8004, "NUL");

    memory.Fill(layout.handleTable, layout.handleCount, 0xFF);

    uint16_t secondCount = static_cast<uint16_t>(layout.fileCount - layout.firstBlockCount);
    memory.Fill(layout.firstBlock, sft::kFirstEntry + layout.firstBlockCount * layout.entrySize, 0);
    // A reader walks from the list of lists to the first block, then the second, and stops at
    // FFFF:FFFF. The link and count go in after each block's fill, which would otherwise wipe
    // them.
    memory.SetFar(layout.firstBlock + sft::kNextBlock, layout.secondBlock);
    memory.SetWord(layout.firstBlock + sft::kCount, layout.firstBlockCount);
    memory.Fill(layout.secondBlock, sft::kFirstEntry + size_t{secondCount} * layout.entrySize, 0);
    memory.SetFar(layout.secondBlock + sft::kNextBlock, kEndOfChain);
    memory.SetWord(layout.secondBlock + sft::kCount, secondCount);
    return layout;
}

}  // namespace kesto::dos
