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
    // 0: no search defined; else the menu key that defined it, '1' to '3'.
    uint8_t searchMode;
    uint8_t searchText[41];  // a name search's text, 0-terminated
    uint8_t maskSet[4];      // per A flag byte: bits that must be set
    uint8_t maskClear[4];    // per A flag byte: bits that must be clear
    uint8_t searchPriv;
    uint8_t gangSet[4];
    uint8_t gangClear[4];
    RecordDate agingCutoff;  // users last on before this day are old
    uint8_t agingKeepToo;    // old users with Keep are deleted too
    uint8_t agingShow;       // each old user is shown and asked about
};

}  // namespace kesto
