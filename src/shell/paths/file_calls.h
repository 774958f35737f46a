// The DOS handle calls COPY, TYPE and the batch file reader make, each
// through the host's DosCall with a typed result, and KESTO's replacement
// of a file in one step (a temporary beside it, committed at the end).
#pragma once

#include <cstdint>
#include <optional>

#include "shell/loop/shell_session.h"
#include "shell/paths/dos_errors.h"
#include "termio/block_file.h"

namespace kesto {

// Opens a file for reading only (DOS function 0x3D, access 0).
HandleResult OpenForReading(ShellSession& s, const uint8_t* path);

// Closes the handle a field holds and then clears the field, so that a
// caller who drops during the close still finds the handle to close.
void CloseHeldHandle(ShellSession& s, uint16_t& handle);

// Bytes moved by a read or a write, or the error that stopped it.
struct ByteCount {
    uint16_t count = 0;
    DosError error = DosError::None;
};
ByteCount ReadHandle(ShellSession& s, uint16_t handle, uint8_t* buffer, uint16_t length);
ByteCount WriteHandle(ShellSession& s, uint16_t handle, const uint8_t* data, uint16_t length);

// A file's DOS date and time (function 0x57).
struct FileStamp {
    uint16_t time = 0;
    uint16_t date = 0;
};
std::optional<FileStamp> GetFileStamp(ShellSession& s, uint16_t handle);
DosError SetFileStamp(ShellSession& s, uint16_t handle, FileStamp stamp);

// A temporary file beside path, open for writing, that will replace path
// when committed. DosError::InvalidFunction: the host's DOS cannot do this
// for the path; the caller creates the file itself.
HandleResult CreateReplacement(ShellSession& s, const uint8_t* path);
// Puts the temporary in place of path and closes its handle.
DosError CommitReplacement(ShellSession& s, uint16_t handle, const uint8_t* path);
// Closes the temporary's handle and removes it; path stays as it was.
DosError DiscardReplacement(ShellSession& s, uint16_t handle, const uint8_t* path);

}  // namespace kesto
