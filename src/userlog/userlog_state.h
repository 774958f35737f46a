// The userlog editor's per-line state, kept in the line's UDATA.
#pragma once

#include <cstdint>

#include "userlog/user_record.h"

namespace kesto {

// loadedRecord when no record is in the buffer yet.
inline constexpr uint32_t kNoRecordLoaded = 0xFFFFFFFF;

struct UserlogState {
    uint32_t currentRecord;  // the record the operator is on
    uint32_t loadedRecord;   // the record in recordBuffer, where a commit writes it
    UserRecord recordBuffer;
    uint8_t recordModified;  // the buffer holds changes not yet committed
    uint8_t loggedOnLine;    // 0: the user on screen is not on; else that line + 1
    uint8_t displayLevel;    // 0-3: the lower half of the record screen
    uint8_t editorActive;    // from start to quit; live copies are taken only then
    // The last search, for Ctrl-L to continue; none until a search has run.
    uint8_t searchActive;
};

}  // namespace kesto
