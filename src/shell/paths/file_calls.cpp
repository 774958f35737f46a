/*
 * Closes the file behind a handle field; 0 means none is held, so a repeated call does nothing.
 */
#include "shell/paths/file_calls.h"

namespace kesto {

void CloseHeldHandle(ShellSession& s, uint16_t& handle) {
    if (handle == 0) return;
    CloseFile(s, handle);
    handle = 0;
}

}  // namespace kesto
