#include "platform/host/host_memory_map.h"

#include "frame/host_info.h"
#include "frame/module_header.h"

namespace kesto::host {

namespace {

// A caller context holds the caller record (512 bytes) at its start and the
// host's per-caller blocks behind it.
constexpr uint32_t kCallerContextBytes = 0x1000;
constexpr uint16_t kFirstSegment = 0x0060;

}  // namespace

uint16_t HostMemoryMap::Allocate(uint32_t bytes) {
    uint16_t segment = nextFreeSegment_;
    nextFreeSegment_ = static_cast<uint16_t>(nextFreeSegment_ + (bytes + 15) / 16);
    return segment;
}

HostMemoryMap::HostMemoryMap(HostMemory& memory, const HostSettings& settings) : memory_(memory) {
    nextFreeSegment_ = kFirstSegment;
    moduleSegment_ = Allocate(header::kHeaderSize);

    hostDataSegment_ = Allocate(0x1000);
    hostInfo_ = FarPtr{0x0100, hostDataSegment_};
    tickCounter_ = FarPtr{0x0020, hostDataSegment_};

    lineRecordSize_ = 0x40;
    lineRecordBase_ = 0x0010;
    lineTableSegment_ = Allocate(lineRecordBase_ + uint32_t{lineRecordSize_} * kMaxLines + 0x800);

    environmentSegment_ = Allocate(0x200);
    int lines = settings.highestLine + 1;
    for (int line = 0; line < lines && line < kMaxLines; ++line) {
        callerContextSegment_[line] = Allocate(kCallerContextBytes);
    }

    memory_.SetWord(hostInfo_ + hostinfo::kLineTableSegment, lineTableSegment_);
    memory_.SetWord(hostInfo_ + hostinfo::kLineRecordBase, lineRecordBase_);
    memory_.SetWord(hostInfo_ + hostinfo::kLineRecordSize, lineRecordSize_);
    memory_.SetByte(hostInfo_ + hostinfo::kEditionLines, settings.editionLines);
}

FarPtr HostMemoryMap::LineRecord(int line) const {
    return FarPtr{static_cast<uint16_t>(lineRecordBase_ + line * lineRecordSize_), lineTableSegment_};
}

FarPtr HostMemoryMap::CallerContext(int line) const {
    if (line < 0 || line >= kMaxLines) return FarPtr{};
    return FarPtr{0, callerContextSegment_[line]};
}

}  // namespace kesto::host
