/*
 * Moves a file's contents in whole 512-byte blocks; each call seeks first, so it does not depend
 * on where an earlier call left the file pointer.
 */
#include "termio/block_file.h"

#include <cstring>

namespace kesto {

namespace {

// Moves the file pointer to the start of the block.
DosError SeekBlock(Session& s, uint16_t handle, uint32_t block) {
    return SeekHandle(s, handle, SeekOrigin::Start, block * kBlockSize).Error();
}

}  // namespace

DosError ReadBlock(Session& s, uint16_t handle, uint32_t block, uint8_t* buffer) {
    if (DosError error = SeekBlock(s, handle, block); error != DosError::None) return error;
    DosResult<uint16_t> read = ReadHandle(s, handle, buffer, kBlockSize);
    if (!read) return read.Error();
    // After 100 bytes the other 412 are cleared; at the end of the file all 512 are, and the call
    // still succeeds.
    std::memset(buffer + *read, 0, kBlockSize - *read);
    return DosError::None;
}

DosError WriteBlock(Session& s, uint16_t handle, uint32_t block, const uint8_t* buffer) {
    if (DosError error = SeekBlock(s, handle, block); error != DosError::None) return error;
    DosResult<uint16_t> written = WriteHandle(s, handle, buffer, kBlockSize);
    if (!written) return written.Error();
    // DOS reports a full disk as a successful but short write.
    return *written < kBlockSize ? DosError::DiskFull : DosError::None;
}

}  // namespace kesto
