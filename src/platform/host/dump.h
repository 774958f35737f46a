// The memory dump a console asks for: the whole host memory image after a
// short header, written as VORNDUMP.BIN in the data directory.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/memory/host_memory.h"

namespace kesto::host {

inline constexpr char kDumpFileName[] = "VORNDUMP.BIN";

// The header: "KESTODMP", the header's length (word), the value the request
// came with (word, the asking line + 100), the image's length (dword), the
// tick count (dword). The image follows.
inline constexpr uint16_t kDumpHeaderBytes = 20;

// False when the file could not be written whole.
bool WriteMemoryDump(const HostMemory& memory, const std::filesystem::path& dataDir, uint16_t requestValue,
                     uint32_t ticks);

}  // namespace kesto::host
