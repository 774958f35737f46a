// KESTO's own DOS function 0xCD (DosFunction::ReplaceFile): replacing a file in one step. A writer
// creates a temporary file beside the file it will replace, writes it
// through an ordinary handle, and then either commits it over the file (one
// host rename, so the old contents stay until the new ones are complete) or
// discards it. Temporaries are host dot-files with a fixed prefix that DOS
// never shows; leftovers of a host that died are removed when a drive is
// first opened.
//
//   AL = 0  create a temporary beside DS:DX          -> AX = handle
//   AL = 1  commit handle BX over DS:DX (closes it)
//   AL = 2  discard handle BX, made for DS:DX (closes and removes it)
#pragma once

#include <cstdint>

#include "frame/dos_functions.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/replace_temporaries.h"

namespace kesto::dos {

// Error 1 for a path whose file cannot be replaced this way (it is a
// symbolic link on the host): the caller writes it directly instead.
Result<uint16_t> ReplaceFile(DosState& dos, uint8_t op, const uint8_t* path, uint16_t handle);

}  // namespace kesto::dos
