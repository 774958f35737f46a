// The steps the file commands share: a typed argument built into a full
// path, and the confinement check, each showing its own failure message.
#pragma once

#include <cstdint>

#include "shell/loop/shell_session.h"
#include "shell/paths/path_state.h"

namespace kesto {

// What BuildArgumentPath made of an argument.
enum class ArgumentPath : uint8_t {
    Refused,    // no path; the refusal has been shown
    Plain,      // a path without wildcards
    Wildcards,  // a path with wildcards
};

// BuildFullPath with its refusals shown ("Invalid parameter\r" for a name
// too long or holding control characters, kInvalidDrive for a bad drive
// letter).
ArgumentPath BuildArgumentPath(ShellSession& s, const uint8_t* name, PathBuffer& out);

// CheckConfinement, showing "Access Denied!\r" when it fails.
bool Confined(ShellSession& s, const uint8_t* path);

// Copies a full path, replacing its last name by another; false (nothing
// sensible in out) when the result would not fit a path buffer or the
// name is not one plain name (empty, "." or "..", or holding a backslash).
bool ReplaceLastName(const uint8_t* path, const uint8_t* name, PathBuffer& out);

}  // namespace kesto
