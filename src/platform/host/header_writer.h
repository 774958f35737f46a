// The host's part of the module header: its service slots and the values it
// writes before each entry call and whenever it resumes a line that is inside
// the module.
#pragma once

#include <cstdint>

#include "platform/host/host_memory_map.h"
#include "platform/host/host_settings.h"

namespace kesto::host {

// Fills the service slots with the host's entry addresses (non-zero; the
// MapLineContext slot stays 0 when the host is set up without it).
void WriteServiceSlots(HostMemory& memory, const HostMemoryMap& map, const HostSettings& settings);

// Writes lineNumber, highestLine, hostVersion, hostInfoPtr, tickCounterPtr and
// callerRecordPtr for the line about to run.
void WriteLineValues(HostMemory& memory, const HostMemoryMap& map, const HostSettings& settings, uint8_t line);

}  // namespace kesto::host
