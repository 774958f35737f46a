#include "inspect/open_files.h"

#include <algorithm>

#include "frame/dos_client.h"
#include "frame/file_tables.h"
#include "inspect/inspect_messages.h"
#include "termio/output.h"

namespace kesto {

namespace {

// A chain in damaged memory can loop, with empty blocks too, or claim
// 65,535 entries a block: the walk ends after more blocks and entries than
// any DOS keeps.
constexpr uint32_t kMaxWalkedBlocks = 256;
constexpr uint32_t kMaxWalkedEntries = 4096;

constexpr uint16_t kRefreshTicks = 1000;
constexpr uint8_t kCtrlC = 0x03;

// A byte that would end the listing's text (0x00 or 0x80) in a name of a
// damaged table shows as "?".
uint8_t Shown(uint8_t c) { return c == 0x00 || c == 0x80 ? '?' : c; }

FarPtr FirstFileTableBlock(Session& s) { return s.memory.Far(ListOfLists(s) + sft::kListFirstBlock); }

}  // namespace

size_t FileSlotName(const HostMemory& memory, FarPtr entry, uint8_t* out) {
    size_t n = 0;
    for (uint16_t i = 0; i < sft::kNameLength; ++i) {
        uint8_t c = memory.Byte(entry + static_cast<uint16_t>(sft::kName + i));
        if (c <= ' ') break;
        out[n++] = Shown(c);
    }
    uint8_t extension[sft::kExtensionLength];
    for (uint16_t i = 0; i < sft::kExtensionLength; ++i)
        extension[i] = memory.Byte(entry + static_cast<uint16_t>(sft::kExtension + i));
    if (std::all_of(extension, extension + sft::kExtensionLength, [](uint8_t c) { return c == ' '; })) return n;
    out[n++] = '.';
    for (uint8_t c : extension) out[n++] = Shown(c);
    return n;
}

size_t BuildFilesListing(const HostMemory& memory, FarPtr firstBlock, uint16_t entrySize, std::span<uint8_t> out) {
    if (out.empty()) return 0;
    // Room for a slot, the line break that may follow it and the closing 0.
    const size_t room = out.size() - 1;
    size_t n = 0;
    size_t column = 0;
    uint32_t walked = 0;
    uint32_t blocks = 0;
    for (FarPtr block = firstBlock;
         block.offset != sft::kEndOfChain && blocks < kMaxWalkedBlocks && walked < kMaxWalkedEntries;
         block = memory.Far(block + sft::kNextBlock), ++blocks) {
        const uint16_t count = memory.Word(block + sft::kCount);
        for (uint16_t i = 0; i < count && walked < kMaxWalkedEntries; ++i, ++walked) {
            FarPtr entry = block + static_cast<uint16_t>(sft::kFirstEntry + i * entrySize);
            if (memory.Word(entry + sft::kHandles) == 0) continue;
            if (n + kFileSlotWidth + 1 > room) {
                out[n] = 0;
                return n;
            }
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(n), kFileSlotWidth, ' ');
            FileSlotName(memory, entry, &out[n]);
            n += kFileSlotWidth;
            if (++column == kFileSlotsPerLine) {
                out[n++] = '\r';
                column = 0;
            }
        }
    }
    out[n] = 0;
    return n;
}

ReportEnd ShowOpenFiles(InspectSession& s) {
    const uint16_t entrySize = sft::EntrySize(GetDosVersion(s).major);
    bool repeat = false;
    for (;;) {
        BuildFilesListing(s.memory, FirstFileTableBlock(s), entrySize, s.state.filesListing);
        PrintConst(s, msg::kFilesHeading);
        PrintData(s, s.state.filesListing);
        PrintConst(s, msg::kFilesPrompt);
        if (repeat) {
            // The wait is the host's, so the other lines run meanwhile.
            s.host.SetTimer(kRefreshTicks);
            s.host.WaitForEvent(EventCode::KeyOrTimer);
            if (!s.host.PeekKey()) continue;
            repeat = false;
        }
        const uint8_t key = static_cast<uint8_t>(s.host.ReadKey());
        if (key == ' ') continue;
        if (key == 'R' || key == 'r') {
            repeat = true;
            continue;
        }
        if (key == kCtrlC) {
            PrintChar(s, '^');
            PrintChar(s, 'C');
        }
        PrintNewLine(s);
        return key == kCtrlC ? ReportEnd::Break : ReportEnd::Done;
    }
}

}  // namespace kesto
