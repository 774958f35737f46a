// What kind of host the stand-in pretends to be, and its lines' set-up.
#pragma once

#include <cstdint>
#include <string>

namespace kesto::host {

struct HostSettings {
    uint8_t hostVersion = 0xC3;  // 0xC3 full layout; 0xC1 older hosts
    uint8_t editionLines = 16;   // 1, 2, 16, 32 or 64
    // Older hosts with 64 lines came in two releases that keep their data at
    // different places: layout 0 (memory control words at 0x0F7C) or 1.
    uint8_t oldLayoutVariant = 1;
    uint8_t highestLine = 16;  // highest line number in the system; older hosts: at most editionLines
    bool offerMapLineContext = true;
    // How many lines, counting from line 0, keep their user data and their
    // option-module data in conventional memory; the others' are in expanded
    // memory. Held to what fits below the comm buffers.
    uint8_t conventionalUserDataLines = 97;
    uint8_t conventionalUdataLines = 4;
    std::string vornPath;  // VORNPATH= in the host's environment; empty = absent
};

}  // namespace kesto::host
