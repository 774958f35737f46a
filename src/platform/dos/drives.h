// The drive table: which letters are mapped onto which host folders, which
// are ready, their volume labels, and the bytes each may still take.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "frame/dos_values.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_fs.h"

namespace kesto::dos {

struct Drive {
    uint8_t index = 0;  // 0 = A
    DriveConfig config;
    std::optional<Name83> label;
    Fd root;            // the folder, opened for path resolution only
    dev_t rootDev = 0;  // and which directory that is
    ino_t rootIno = 0;
    std::optional<uint64_t> usedBytes;
    std::chrono::system_clock::time_point measuredAt;

    int RootFd() const { return root.Get(); }
};

class Drives {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    Drives(const std::array<std::optional<DriveConfig>, 26>& drives, Clock now);

    // A mapped drive that is ready: error 15 when the letter is not mapped,
    // 21 when the drive is configured not ready or its folder is missing.
    Result<Drive*> Get(uint8_t index);
    // The drive of an open file; it was ready when the file was opened.
    Drive* Of(uint8_t index);

    uint8_t Current() const { return current_; }
    void Select(uint8_t index);
    uint8_t MappedCount() const;

    // Bytes that may still be added on the drive under its size limit.
    uint64_t Headroom(Drive& drive);
    void Grew(Drive& drive, int64_t deltaBytes);

    Result<DiskSpace> FreeSpace(uint8_t index);

private:
    std::array<std::optional<Drive>, 26> drives_;
    uint8_t current_ = 2;
    Clock now_;

    uint64_t Used(Drive& drive);
};

// The volume label as DOS stores it: 11 characters, upper case.
std::optional<Name83> VolumeLabel(const std::string& text);

}  // namespace kesto::dos
