// The per-line fields every layer of the module shares, in UDATA: what the
// host and DOS told this invocation and what the line holds of other lines.
#pragma once

#include <cstdint>

#include "frame/country.h"
#include "frame/host_info.h"

namespace kesto {

struct FrameState {
    // The host runs the module on its own stack, which lies in its data segment.
    uint16_t hostStackSegment;
    // The line this one has taken over (monitor, chat), or 0xFF for none.
    uint8_t attachedLine;
    uint8_t shutdownPending;
    uint8_t shutdownRunning;
    CountrySettings country;
};

}  // namespace kesto
