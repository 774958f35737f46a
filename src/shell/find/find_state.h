// Per-line state of FIND (FF): one frame per directory level of the walk,
// each holding the DOS search of its subdirectory scan and its path.
#pragma once

#include <cstdint>

#include "shell/paths/path_state.h"

namespace kesto {

// DOS paths of at most 64 characters hold at most 32 levels.
inline constexpr int kMaxFindDepth = 32;
// The pattern: at most 13 characters, a drive prefix included.
inline constexpr int kFindNameSize = 14;
inline constexpr int kFindWideSize = 84;

struct DirFrame {
    uint8_t record[kSearchRecordSize];  // the subdirectory scan's search record
    bool scanStarted;
    PathBuffer path;  // the directory, X:\ or X:\DIR\SUB
    uint8_t reserved[4];
};
static_assert(sizeof(DirFrame) == 128);

struct FindState {
    DirFrame frames[kMaxFindDepth];
    uint8_t depth;     // frames in use
    uint8_t maxDepth;  // how many levels the walk may go down
    uint8_t findName[kFindNameSize];
    bool pause;         // /P: wait for a key after each screenful
    bool wide;          // /W: names only, five to a line
    uint8_t pageLines;  // lines shown since the last pause
    uint8_t scanCalls;  // subdirectory search calls, for yielding
    uint8_t wideCount;
    PathBuffer searchPath;  // the match search of the directory being listed
    uint8_t entryLine[48];
    uint8_t wideLine[kFindWideSize];
};

}  // namespace kesto
