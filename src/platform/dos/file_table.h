// The one DOS process's handles and the system file tables behind them. The
// tables in host memory always show what is open, so that a report of open
// files can read them there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_tables.h"
#include "platform/dos/host_fs.h"

namespace kesto::dos {

enum class Device : uint8_t { None, Con, Aux, Prn, Nul };

struct Replacement;  // replace.h

// Open modes: access in bits 0-2, sharing in bits 4-6.
inline constexpr uint8_t kAccessMask = 0x07;
inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessWrite = 1;
inline constexpr uint8_t kAccessReadWrite = 2;
inline constexpr uint8_t kSharingMask = 0x70;
inline constexpr uint8_t kShareCompatible = 0x00;
inline constexpr uint8_t kDenyAll = 0x10;
inline constexpr uint8_t kDenyWrite = 0x20;
inline constexpr uint8_t kDenyRead = 0x30;
inline constexpr uint8_t kDenyNone = 0x40;

struct FileEntry {
    Fd fd;
    Device device = Device::None;
    uint8_t drive = 0;
    uint16_t openMode = 0;
    uint8_t attribute = 0;
    Name83 name = Name83::Blank();
    uint32_t position = 0;
    uint32_t size = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    FileStamp stamp;
    bool written = false;
    bool stampSet = false;  // set by the caller: kept when the file is closed
    uint16_t handles = 0;   // handles that refer to the entry; 0 = free
    uint16_t slot = 0;      // its index in the system file tables
    // A temporary of function 0xCD: where it lies and what it replaces.
    std::shared_ptr<Replacement> replacement;

    uint8_t Access() const { return static_cast<uint8_t>(openMode & kAccessMask); }
};

class FileTable {
public:
    FileTable(HostMemory& memory, const TablesLayout& layout, uint16_t ownerPsp);

    // A free handle and a free table entry.
    bool HasRoom() const;
    // Enters a newly opened file and gives it a handle; error 4 when full.
    Result<uint16_t> Add(FileEntry file);
    FileEntry* Get(uint16_t handle);
    // Frees the handle. When it was the entry's last, the entry comes back
    // for its owner to finish (stamp, close).
    Result<std::optional<FileEntry>> Close(uint16_t handle);
    // Writes an entry's fields to its place in host memory.
    void Sync(const FileEntry& file);

    bool IsOpen(dev_t dev, ino_t ino) const;
    // Whether DOS's sharing rules let the file be opened once more so.
    bool SharingAllows(dev_t dev, ino_t ino, uint8_t mode) const;

private:
    HostMemory& memory_;
    TablesLayout layout_;
    uint16_t ownerPsp_;
    std::vector<uint8_t> handles_;  // handle -> table entry, 0xFF free
    std::vector<FileEntry> entries_;
    // One past the last entry in use: the searches for a file's other
    // opens look no further.
    uint16_t usedSlots_ = 0;

    void OpenDevice(uint16_t slot, Device device, Name83 name, uint16_t handleCount);
    void SetHandle(uint16_t handle, uint8_t slot);
};

}  // namespace kesto::dos
