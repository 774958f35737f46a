#include "platform/host/header_writer.h"

#include "frame/module_header.h"

namespace kesto::host {

namespace {

// The host's code segment and where each service routine would start in it;
// the module never jumps there, but it reads the segment (the console shows
// the host's identification text from it).
constexpr uint16_t kHostCodeSegment = 0xF000;

}  // namespace

void WriteServiceSlots(HostMemory& memory, const HostMemoryMap& map, const HostSettings& settings) {
    uint16_t segment = map.ModuleSegment();
    uint16_t entry = 0x0100;
    for (uint16_t slot : header::kServiceSlots) {
        FarPtr value{entry, kHostCodeSegment};
        entry = static_cast<uint16_t>(entry + 0x10);
        if (slot == header::kMapLineContextSlot && !settings.offerMapLineContext) value = FarPtr{};
        memory.SetFar(FarPtr{slot, segment}, value);
    }
}

void WriteLineValues(HostMemory& memory, const HostMemoryMap& map, const HostSettings& settings, uint8_t line) {
    uint16_t segment = map.ModuleSegment();
    memory.SetByte(FarPtr{header::kLineNumber, segment}, line);
    memory.SetByte(FarPtr{header::kHighestLine, segment}, settings.highestLine);
    memory.SetByte(FarPtr{header::kHostVersion, segment}, settings.hostVersion);
    memory.SetFar(FarPtr{header::kHostInfoPtr, segment}, map.HostInfo());
    memory.SetFar(FarPtr{header::kTickCounterPtr, segment}, map.TickCounter());
    memory.SetFar(FarPtr{header::kCallerRecordPtr, segment}, map.CallerRecord(line));
}

}  // namespace kesto::host
