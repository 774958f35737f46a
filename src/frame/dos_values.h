// The values DOS calls carry in their registers, as both sides of the call
// see them.
#pragma once

#include <cstdint>

namespace kesto {

// Functions 0x2A-0x2D.
struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t dayOfWeek = 0;  // 0 = Sunday
};

struct DosTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

// A file's date and time (function 0x57, and a found entry's).
struct FileStamp {
    uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
    uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day; 0 = none
};

// Function 0x36.
struct DiskSpace {
    uint16_t sectorsPerCluster = 0;
    uint16_t freeClusters = 0;
    uint16_t bytesPerSector = 0;
    uint16_t totalClusters = 0;
};

// Function 0x30.
struct DosVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
};

}  // namespace kesto
