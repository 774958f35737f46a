// The inspection reports' per-line state and the session they are run with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "termio/io_session.h"

namespace kesto {

// FILES lists at most as many entries as DOS's tables can hold: 14
// characters each, a line break after every fifth, and the closing 0.
inline constexpr size_t kMaxListedFiles = 255;
inline constexpr size_t kFileSlotWidth = 14;
inline constexpr size_t kFileSlotsPerLine = 5;
inline constexpr size_t kFilesListingSize = kMaxListedFiles * kFileSlotWidth + kMaxListedFiles / kFileSlotsPerLine + 1;

struct InspectState {
    uint8_t filesListing[kFilesListingSize];  // the open-files listing being shown
};

struct InspectSession : IoSession {
    InspectState& state;
};

}  // namespace kesto
