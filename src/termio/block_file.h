// 512-byte block access to files by DOS handle, and the few file calls that
// go with it, all through the host's DosCall. The caller reports a failure
// with the DOS error report.
#pragma once

#include <cstdint>

#include "frame/dos_error.h"
#include "frame/session.h"

namespace kesto {

inline constexpr uint16_t kBlockSize = 512;

// A DOS file handle, or the error that prevented it.
struct HandleResult {
    uint16_t handle = 0;
    DosError error = DosError::None;

    bool ok() const { return error == DosError::None; }
};

// Open (read and write) and create take a 0-terminated DOS path.
HandleResult OpenFile(Session& s, const uint8_t* name);
HandleResult CreateFile(Session& s, const uint8_t* name);
DosError CloseFile(Session& s, uint16_t handle);

// Reads block n (byte offset n x 512); a short read leaves zeros in the rest
// of the 512 bytes.
DosError ReadBlock(Session& s, uint16_t handle, uint32_t block, uint8_t* buffer);
// Writes block n; writing fewer than 512 bytes is DosError::DiskFull.
DosError WriteBlock(Session& s, uint16_t handle, uint32_t block, const uint8_t* buffer);

}  // namespace kesto
