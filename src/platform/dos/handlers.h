// One handler per DOS function, each with typed arguments and a typed
// result; the router in dos.cpp decodes the registers for them.
#pragma once

#include <cstdint>
#include <span>

#include "frame/dos_functions.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_state.h"

namespace kesto::dos {

// Handles (file_io.cpp).
Result<uint16_t> CreateFile(DosState& dos, const uint8_t* path, uint16_t attributes);
Result<uint16_t> OpenFile(DosState& dos, const uint8_t* path, uint8_t mode);
DosError CloseFile(DosState& dos, uint16_t handle);
Result<uint16_t> ReadFile(DosState& dos, uint16_t handle, std::span<uint8_t> buffer);
Result<uint16_t> WriteFile(DosState& dos, uint16_t handle, std::span<const uint8_t> data);
Result<uint32_t> SeekFile(DosState& dos, uint16_t handle, uint8_t origin, uint32_t offset);

Result<FileStamp> FileTime(DosState& dos, uint16_t handle, uint8_t op, FileStamp stamp);

// KESTO's function 0xCF: up to blocks * 4 KiB from handle from's position
// to handle to's, both advanced. The destination's drive limit holds as for
// a write; error 37 when nothing fits. Sets sourceEnded when the source
// has nothing more to give.
Result<uint32_t> CopyHandles(DosState& dos, uint16_t from, uint16_t to, uint16_t blocks, bool& sourceEnded);

// Names in directories (directory_ops.cpp).
DosError MakeDirectory(DosState& dos, const uint8_t* path);
DosError RemoveDirectory(DosState& dos, const uint8_t* path);
DosError DeleteFile(DosState& dos, const uint8_t* path);
DosError RenameFile(DosState& dos, const uint8_t* from, const uint8_t* to);

Result<uint16_t> FileAttributes(DosState& dos, const uint8_t* path, uint8_t op, uint16_t attributes);

// Searches (find.cpp).
DosError FindFirst(DosState& dos, uint8_t line, const uint8_t* pattern, uint16_t attributes);
DosError FindNext(DosState& dos, uint8_t line);

// Drives, country and process (system_info.cpp).
uint8_t SelectDrive(DosState& dos, uint8_t drive);
Result<DiskSpace> FreeSpace(DosState& dos, uint8_t drive);
DosError DriveCurrentDirectory(DosState& dos, uint8_t drive, uint8_t* buffer);
Result<uint16_t> CountryInfo(DosState& dos, uint8_t which, uint16_t code, uint8_t* buffer);
DosError SetTransferArea(DosState& dos, uint8_t line, uint8_t* area);

// The true name of a path, with links on the drive followed, into a
// 128-byte buffer (true_name.cpp).
DosError TrueName(DosState& dos, const uint8_t* path, uint8_t* buffer);

// KESTO's function 0xCE: from now on the line's paths through the home
// directory at path are resolved from the home itself (confinement.cpp).
// AL = LineReach; Anywhere lifts it. Error 3 when the home is no directory.
DosError ConfineLine(DosState& dos, uint8_t line, uint8_t reach, const uint8_t* path);

}  // namespace kesto::dos
