// The OPTDATA text: the parameter before the first slash and the one-letter
// switches after it, which give the caller's tool, rights and home directory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/loop/shell.h"

namespace kesto {

enum class OptStatus : uint8_t {
    Parsed,
    InvalidSwitch,  // badPosition: the letter's place in the text, from 0
    LevelConflict,  // a second one of /D, /L, /R, /S
};

struct OptData {
    OptStatus status = OptStatus::Parsed;
    size_t paramLength = 0;  // the parameter: the text up to the first slash
    size_t badPosition = 0;
    ShellRights rights;
    uint8_t editSwitches = 0;  // 0x80 = /P, 0x40 = /W, for the editor
};

// Parses the 0-terminated text and upper-cases its parameter in place.
// Without any slash the caller gets every command group at level 15.
OptData ParseOptData(uint8_t* text);

}  // namespace kesto
