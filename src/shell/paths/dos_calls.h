// The DOS services the shell's commands call through the host's DosCall,
// each with a typed request and result.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/session.h"
#include "shell/paths/dos_errors.h"

namespace kesto {

DosError MakeDirectory(Session& s, const uint8_t* path);
DosError RemoveDirectory(Session& s, const uint8_t* path);
DosError DeleteFile(Session& s, const uint8_t* path);
DosError RenameFile(Session& s, const uint8_t* from, const uint8_t* to);

// Free bytes of a drive (letter A-Z): sectors per cluster x bytes per sector
// x free clusters, in 32 bits; nothing for a drive DOS does not know.
std::optional<uint32_t> FreeSpace(Session& s, uint8_t letter);

struct DosTime {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1, day = 1;
    uint8_t dayOfWeek = 0;  // 0 = Sunday
};

DosTime GetTime(Session& s);
DosDate GetDate(Session& s);
// False when DOS refused the value.
bool SetTime(Session& s, const DosTime& time);
bool SetDate(Session& s, const DosDate& date);

struct DosVersion {
    uint8_t major = 0, minor = 0;
};
DosVersion GetDosVersion(Session& s);

}  // namespace kesto
