// The module's typed calls of the host's DOS: each builds the registers of
// its function, calls DosCall and gives back a value or the DOS error.
// Paths are 0-terminated DOS texts; drives are numbered 1 = A (0 = the
// current drive) unless a function says otherwise.
#pragma once

#include <cstdint>

#include "frame/country.h"
#include "frame/dos_error.h"
#include "frame/dos_functions.h"
#include "frame/dos_values.h"
#include "frame/session.h"

namespace kesto {

// Handles.
DosResult<uint16_t> OpenFile(Session& s, const uint8_t* path, OpenAccess access = OpenAccess::ReadWrite);
inline DosResult<uint16_t> OpenForReading(Session& s, const uint8_t* path) {
    return OpenFile(s, path, OpenAccess::Read);
}
// Creates (or truncates) a file with normal attributes.
DosResult<uint16_t> CreateFile(Session& s, const uint8_t* path);
DosError CloseFile(Session& s, uint16_t handle);
// The bytes moved; a read never reports more than it was asked for.
DosResult<uint16_t> ReadHandle(Session& s, uint16_t handle, uint8_t* buffer, uint16_t length);
DosResult<uint16_t> WriteHandle(Session& s, uint16_t handle, const uint8_t* data, uint16_t length);
// The new position from the start of the file.
// Copies up to blocks * 4 KiB from one open file to another inside the
// host's DOS (KESTO's function 0xCF); ended: the source has no more. Error
// 1 from a DOS without the function.
struct HandleCopy {
    uint32_t bytes = 0;
    bool ended = false;
};
DosResult<HandleCopy> CopyBetweenHandles(Session& s, uint16_t from, uint16_t to, uint16_t blocks);
DosResult<uint32_t> SeekHandle(Session& s, uint16_t handle, SeekOrigin origin, uint32_t offset);
DosResult<FileStamp> GetFileStamp(Session& s, uint16_t handle);
DosError SetFileStamp(Session& s, uint16_t handle, FileStamp stamp);

// KESTO's replacement of a file in one step: a temporary beside path, open
// for writing, that replaces path when committed. DosError::InvalidFunction
// from CreateReplacement: the host's DOS cannot do this for the path; the
// caller creates the file itself.
DosResult<uint16_t> CreateReplacement(Session& s, const uint8_t* path);
// Puts the temporary in place of path and closes its handle.
DosError CommitReplacement(Session& s, uint16_t handle, const uint8_t* path);
// Closes the temporary's handle and removes it; path stays as it was.
DosError DiscardReplacement(Session& s, uint16_t handle, const uint8_t* path);
// Whether the file open in other is the one the temporary in handle
// replaces (or that temporary), by the host's identity of the files.
DosResult<bool> ReplacesFile(Session& s, uint16_t handle, uint16_t other);

// Names in directories.
// Asks the host's DOS to keep this line's paths through home beneath it
// (KESTO's function 0xCE); a DOS without the function answers error 1.
DosError ConfineLine(Session& s, LineReach reach, const uint8_t* home);

DosError MakeDirectory(Session& s, const uint8_t* path);
DosError RemoveDirectory(Session& s, const uint8_t* path);
DosError DeleteFile(Session& s, const uint8_t* path);
DosError RenameFile(Session& s, const uint8_t* from, const uint8_t* to);
// The path's true name, links on the drive followed, into out (128 bytes).
DosError TrueName(Session& s, const uint8_t* path, uint8_t* out);

// Searches. Each names the transfer area (a find record, frame/find_record.h)
// again right before it, so that another line's search can never land in it.
DosError SearchFirst(Session& s, uint8_t* record, const uint8_t* pattern, uint16_t attributes);
DosError SearchNext(Session& s, uint8_t* record);

// Drives. DosDrive gives DOS's current drive, 0 = A.
uint8_t DosDrive(Session& s);
// The drive's current directory without drive or leading backslash, into out
// (64 bytes).
DosError DosCurrentDirectory(Session& s, uint8_t drive, uint8_t* out);
// DOS reports a drive it cannot measure as DosError::InvalidDrive.
DosResult<DiskSpace> DiskFree(Session& s, uint8_t drive);

// Clock, version, country and process.
DosTime GetTime(Session& s);
DosDate GetDate(Session& s);
// False when DOS refused the value.
bool SetTime(Session& s, const DosTime& time);
bool SetDate(Session& s, const DosDate& date);
DosVersion GetDosVersion(Session& s);
// The current country's information record (country_info::kSize bytes)
// into out.
DosError CountryInfo(Session& s, uint8_t* out);
// The running process's PSP segment.
DosResult<uint16_t> CurrentProcess(Session& s);
// Where DOS keeps its list of lists (the first system file table block at +4).
FarPtr ListOfLists(Session& s);

// The result of a DOS call just made through DosCall: AX, or the error
// when carry is set.
DosResult<uint16_t> AxOrError(const DosRegisters& regs);

}  // namespace kesto
