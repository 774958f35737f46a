// FILES: every file and device DOS holds open, for all lines together (all
// lines run in one DOS process, so its system file tables are the whole
// machine's list), refreshed on demand or once a second until a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "inspect/inspect_session.h"
#include "platform/memory/host_memory.h"
#include "termio/tool_entries.h"

namespace kesto {

// The slot text of one entry: its name up to the first blank or control
// character (at most 8), then "." and the extension as it stands unless the
// extension is all blanks. Writes at most 12 characters; returns how many.
size_t FileSlotName(const HostMemory& memory, FarPtr entry, uint8_t* out);

// Walks the chain of tables from firstBlock and lists each entry in use as a
// slot of 14 characters, five slots a line, into out, ended by a 0 byte.
// Stops early when out is full. Returns the length without the 0.
size_t BuildFilesListing(const HostMemory& memory, FarPtr firstBlock, uint16_t entrySize, std::span<uint8_t> out);

// The FILES command: shows the listing until the caller leaves it.
ReportEnd ShowOpenFiles(InspectSession& s);

}  // namespace kesto
