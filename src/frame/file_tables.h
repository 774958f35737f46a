// DOS's system file tables as a report of open files reads them from DOS's
// memory: a chain of blocks, each with a header and its entries without
// gaps, reached from the list of lists. Words are little-endian.
#pragma once

#include <cstdint>

namespace kesto::sft {

// The list of lists names the first block at this offset.
inline constexpr uint16_t kListFirstBlock = 0x04;

// Block header: far pointer to the next block (an offset of 0xFFFF ends the
// chain), word count of entries; the entries follow at kFirstEntry.
inline constexpr uint16_t kNextBlock = 0x00;
inline constexpr uint16_t kCount = 0x04;
inline constexpr uint16_t kFirstEntry = 0x06;
inline constexpr uint16_t kEndOfChain = 0xFFFF;

// Entry fields: the handles that refer to it (0 = free), then the name and
// extension, blank-padded.
inline constexpr uint16_t kHandles = 0x00;
inline constexpr uint16_t kName = 0x20;
inline constexpr uint16_t kNameLength = 8;
inline constexpr uint16_t kExtension = 0x28;
inline constexpr uint16_t kExtensionLength = 3;

// DOS 4 made the entries longer.
inline constexpr uint16_t kEntrySize = 0x3B;
inline constexpr uint16_t kEntrySizeBeforeDos4 = 0x35;
constexpr uint16_t EntrySize(uint8_t dosMajorVersion) {
    return dosMajorVersion < 4 ? kEntrySizeBeforeDos4 : kEntrySize;
}

}  // namespace kesto::sft
