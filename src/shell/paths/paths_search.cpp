// DOS searches through the line's own transfer area, and probing a path.
#include "shell/paths/paths_search.h"

#include "platform/memory/little_endian.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"

namespace kesto {

namespace {

constexpr uint8_t kSetTransferArea = 0x1A;
constexpr uint8_t kFindFirst = 0x4E;
constexpr uint8_t kFindNext = 0x4F;

// Offsets in DOS's 43-byte search record.
constexpr size_t kFoundAttributes = 0x15;
constexpr size_t kFoundTime = 0x16;
constexpr size_t kFoundDate = 0x18;
constexpr size_t kFoundSize = 0x1A;
constexpr size_t kFoundName = 0x1E;

// Each search names the transfer area again right before it, so another
// line's search can never land in this line's record or the other way round.
DosError Search(ShellSession& s, uint8_t function, const uint8_t* pattern, uint8_t attributes) {
    DosRegisters area;
    area.SetAh(kSetTransferArea);
    area.dsDx = s.state.paths.searchRecord;
    s.host.DosCall(area);
    DosRegisters regs;
    regs.SetAh(function);
    regs.cx = attributes;
    regs.dsDx = const_cast<uint8_t*>(pattern);
    s.host.DosCall(regs);
    return ErrorOf(regs);
}

uint16_t RecordWord(const ShellSession& s, size_t at) {
    return LoadLe16(s.state.paths.searchRecord, at);
}

}  // namespace

DosError FindFirst(ShellSession& s, const uint8_t* pattern, uint8_t attributes) {
    return Search(s, kFindFirst, pattern, attributes);
}

DosError FindNext(ShellSession& s) { return Search(s, kFindNext, nullptr, 0); }

uint8_t FoundAttributes(const ShellSession& s) { return s.state.paths.searchRecord[kFoundAttributes]; }
uint16_t FoundTime(const ShellSession& s) { return RecordWord(s, kFoundTime); }
uint16_t FoundDate(const ShellSession& s) { return RecordWord(s, kFoundDate); }
uint32_t FoundSize(const ShellSession& s) {
    return RecordWord(s, kFoundSize) | (uint32_t{RecordWord(s, kFoundSize + 2)} << 16);
}

const uint8_t* FoundName(const ShellSession& s) {
    // DOS terminates the 13-byte field; the record's last byte keeps a
    // malformed answer bounded.
    uint8_t* record = s.state.paths.searchRecord;
    record[kSearchRecordSize - 1] = 0;
    return record + kFoundName;
}

ProbeResult ProbePath(ShellSession& s, const uint8_t* path) {
    if (path_text::IsRoot(path)) return ProbeResult{ProbeKind::Found, kAttrDirectory};
    if (FindFirst(s, path, kAttrDirectory) != DosError::None) return ProbeResult{};
    uint8_t attributes = FoundAttributes(s);
    if ((attributes & kAttrDevice) != 0) return ProbeResult{ProbeKind::Device, attributes};
    return ProbeResult{ProbeKind::Found, attributes};
}

}  // namespace kesto
