// 512-byte block access to files by DOS handle; the handles come from the
// frame's DOS client (open, create, close). The caller reports a failure
// with the DOS error report.
#pragma once

#include <cstdint>

#include "frame/dos_client.h"
#include "frame/dos_error.h"
#include "frame/session.h"

namespace kesto {

inline constexpr uint16_t kBlockSize = 512;

// Reads block n (byte offset n x 512); a short read leaves zeros in the rest
// of the 512 bytes.
DosError ReadBlock(Session& s, uint16_t handle, uint32_t block, uint8_t* buffer);
// Writes block n; writing fewer than 512 bytes is DosError::DiskFull.
DosError WriteBlock(Session& s, uint16_t handle, uint32_t block, const uint8_t* buffer);

}  // namespace kesto
