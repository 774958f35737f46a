// The shell's per-line path state: the caller's rights that the path rules
// need, the current drive and directories, the line's DOS transfer area and
// the path builder's buffers.
#pragma once

#include <cstdint>

#include "frame/find_record.h"

namespace kesto {

inline constexpr int kDriveCount = 26;  // A..Z
// One drive's current directory: X:\ and up to 64 characters from DOS, 0-terminated.
inline constexpr int kDriveDirSize = 68;
// A full path as the shell's buffers hold it: 79 characters and a terminator.
// Longer paths are refused, never cut.
inline constexpr int kPathBufferSize = 80;
inline constexpr int kMaxPathLength = kPathBufferSize - 1;
// The home directory: at most 64 characters and a terminator.
inline constexpr int kHomeDirSize = 65;
inline constexpr int kMaxHomeDirLength = kHomeDirSize - 1;
// DOS's 43-byte find-first/find-next transfer area.
inline constexpr int kSearchRecordSize = find_record::kSize;
// DOS's answer to "what is the true name of this path": up to 127 characters.
inline constexpr int kTrueNameSize = 128;

using PathBuffer = uint8_t[kPathBufferSize];

// The access levels the OPTDATA switches give.
inline constexpr uint8_t kLevelNone = 0;
inline constexpr uint8_t kLevelHomeOnly = 5;     // /L: the home directory and nothing else
inline constexpr uint8_t kLevelBelowHome = 10;   // /R: the home directory and below it
inline constexpr uint8_t kLevelUnconfined = 15;  // /S, /B, /D and no switches

struct PathState {
    // The caller's access level (0, 5, 10 or 15) and home directory. The
    // OPTDATA parser writes both before the shell starts (use SetHomeDir in
    // shell/paths.h for homeDir); the command table and the confinement rule
    // read them. The feature mask lives with the command loop's state.
    uint8_t accessLevel;
    uint8_t homeDir[kHomeDirSize];

    // Each drive's current directory for this line (X:\ or X:\DIR\SUB); an
    // entry whose first byte is 0 has not been taken from DOS yet.
    uint8_t driveDirs[kDriveCount][kDriveDirSize];
    // The current directory of the current drive; its first letter is the
    // current drive. Empty until the home directory is set up.
    uint8_t currentDir[kDriveDirSize];

    // Set only while DIR builds its path; every command line starts with it clear.
    bool listingMode;

    // The line's DOS transfer area: ProbePath and the search helpers leave
    // the last entry found here.
    uint8_t searchRecord[kSearchRecordSize];

    // Scratch of the path routines (building, probing, DOS's answers).
    PathBuffer buildBuffer;
    uint8_t dosDirBuffer[kPathBufferSize];
    // DOS's true names of a checked path and of homeDir, links resolved.
    uint8_t trueName[kTrueNameSize];
    uint8_t trueHome[kTrueNameSize];
};

}  // namespace kesto
