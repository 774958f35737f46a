#include "platform/host/line_status.h"

#include "frame/host_info.h"

namespace kesto::host {

CallerContextOffsets CallerContextOffsetsFor(const HostMemory& memory, const HostMemoryMap& map,
                                             const HostSettings& settings) {
    if (settings.hostVersion == 0xC3) {
        return {memory.Word(map.HostInfo() + hostinfo::kMenuNameOffset),
                memory.Word(map.HostInfo() + hostinfo::kConnectionOffset)};
    }
    // Older hosts keep these at fixed places; the 64-line build moved the
    // connection block by two bytes.
    bool moved = settings.editionLines == 64 && memory.Word(map.HostInfo() + hostinfo::kMemoryControlPtr) != 0x0F7C;
    return {0x05EC, static_cast<uint16_t>(moved ? 0x1C46 : 0x1C44)};
}

void LineStatus::SetState(int line, LineState state) {
    memory_.SetByte(Record(line) + linerecord::kState, static_cast<uint8_t>(state));
}

LineState LineStatus::State(int line) const {
    return static_cast<LineState>(memory_.Byte(Record(line) + linerecord::kState));
}

void LineStatus::SetPort(int line, uint16_t port) { memory_.SetWord(Record(line) + linerecord::kPort, port); }

void LineStatus::SetFunction(int line, uint8_t function) {
    memory_.SetByte(Record(line) + linerecord::kFunction, function);
}

void LineStatus::SetMenuName(int line, std::string_view name) {
    FarPtr at = map_.CallerContext(line) + static_cast<uint16_t>(offsets_.menuName + 4);
    for (uint16_t i = 0; i < 8; ++i) {
        uint8_t c = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
        memory_.SetByte(at + i, c);
    }
}

void LineStatus::SetConnection(int line, uint8_t table1Index, uint8_t table2Index) {
    FarPtr at = map_.CallerContext(line) + offsets_.connection;
    memory_.SetByte(at, 0);
    memory_.SetByte(at + 1, table1Index);
    memory_.SetByte(at + 2, table2Index);
}

uint8_t LineStatus::LineControlRequest(int line) const {
    return memory_.Byte(Record(line) + linerecord::kLineControl);
}

}  // namespace kesto::host
