// KESTO's own DOS function 0xCD (DosFunction::ReplaceFile): replacing a file in one step. A writer
// creates a temporary file beside the file it will replace, writes it
// through an ordinary handle, and then either commits it over the file (one
// host rename, so the old contents stay until the new ones are complete) or
// discards it. A path that is a link on the host replaces the file the link
// leads to, and the link stays. The temporary of a new file has no host
// name until its commit; the others are host dot-files with a fixed prefix
// that DOS never shows, and leftovers of a host that died are removed when
// their folder is first read.
//
//   AL = 0  create a temporary beside DS:DX          -> AX = handle
//   AL = 1  commit handle BX over DS:DX (closes it)
//   AL = 2  discard handle BX, made for DS:DX (closes and removes it)
//   AL = 3  whether handle CX is the file handle BX replaces (or BX
//           itself), by device and inode                -> AX = 1 or 0
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <sys/types.h>

#include "frame/dos_functions.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/replace_temporaries.h"

namespace kesto::dos {

// What a temporary's handle keeps from its creation to its commit: the
// directory it lies in stays open, so committing resolves nothing again.
struct Replacement {
    OpenDirectory directory;
    std::string temporary;  // its host name; empty while it has none
    std::string target;     // the host name it is to take
    Name83 requested;       // the last name of the path it was made for
    // That path as given, and the current drive it was given under.
    std::array<uint8_t, kMaxPathBytes> madePath{};
    uint8_t madeOnDrive = 0;
    uint8_t drive = 0;
    bool replacing = false;  // a file of that name existed
    dev_t dev = 0;           // and was this one
    ino_t ino = 0;
};

Result<uint16_t> ReplaceFile(DosState& dos, uint8_t op, const uint8_t* path, uint16_t handle, uint16_t other);

}  // namespace kesto::dos
