// The OPTDATA text: the parameter before the first slash and the one-letter
// switches after it, which give the caller's tool, rights and home directory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/session.h"

namespace kesto {

enum class OptStatus : uint8_t {
    Parsed,
    InvalidSwitch,  // badPosition: the letter's place in optText, from 0
    LevelConflict,  // a second one of /D, /L, /R, /S
};

struct OptResult {
    OptStatus status = OptStatus::Parsed;
    size_t paramLength = 0;  // the parameter: optText up to the first slash
    size_t badPosition = 0;
};

// Upper-cases the parameter in place and applies the switches to
// featureMask, accessLevel, editSwitches and oneShot. Without any slash the
// caller gets every command group at level 15.
OptResult ParseOptData(Session& s);

// Sets up homeDir from the parameter and makes it the current drive and
// directory. A parameter that names no existing directory, and the cases
// where the parameter is not a directory (/B, /E), give the current
// directory of DOS's current drive.
void SetUpHomeDir(Session& s, size_t paramLength);

}  // namespace kesto
