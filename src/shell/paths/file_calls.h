// The handle calls COPY, TYPE and the batch file reader make are the
// frame's DOS client; the shell adds closing a handle its state holds.
#pragma once

#include <cstdint>

#include "frame/dos_client.h"
#include "shell/loop/shell_session.h"
#include "termio/block_file.h"
#include "termio/dos_error_text.h"

namespace kesto {

// Closes the handle a field holds and then clears the field, so that a
// caller who drops during the close still finds the handle to close.
void CloseHeldHandle(ShellSession& s, uint16_t& handle);

}  // namespace kesto
