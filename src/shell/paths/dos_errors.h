// DOS error codes and the module's standard report of a failed DOS call:
// a fixed text per code, framed so it stands out, optionally followed by a
// wait for a key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/dos_error.h"
#include "frame/host_services.h"
#include "shell/loop/shell_session.h"
#include "termio/dos_error_text.h"

namespace kesto {

// Prints "\r\r*** ", the text and "\r\r- Press Any Key -", all as prompts.
void ShowDosError(ShellSession& s, uint8_t code, const uint8_t* name);
inline void ShowDosError(ShellSession& s, DosError code, const uint8_t* name) {
    ShowDosError(s, static_cast<uint8_t>(code), name);
}

// ShowDosError, then waits for one key and discards it.
void ShowDosErrorAndWait(ShellSession& s, uint8_t code, const uint8_t* name);
inline void ShowDosErrorAndWait(ShellSession& s, DosError code, const uint8_t* name) {
    ShowDosErrorAndWait(s, static_cast<uint8_t>(code), name);
}

}  // namespace kesto
