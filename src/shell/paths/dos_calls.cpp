/*
 * Works out a drive's free bytes from the cluster figures DOS reports.
 */
#include "shell/paths/dos_calls.h"

namespace kesto {

std::optional<uint32_t> FreeSpace(ShellSession& s, uint8_t letter) {
    // DOS counts drives from 1 here, so the letter must be upper case: 'C' gives 3.
    DosResult<DiskSpace> space = DiskFree(s, static_cast<uint8_t>(letter - 'A' + 1));
    if (!space) return std::nullopt;
    return uint32_t{space->sectorsPerCluster} * space->bytesPerSector * space->freeClusters;
}

}  // namespace kesto
