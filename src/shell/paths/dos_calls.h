// The DOS services the shell's commands call through the host's DosCall,
// each with a typed request and result.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/loop/shell_session.h"
#include "shell/paths/dos_errors.h"

namespace kesto {

DosError MakeDirectory(ShellSession& s, const uint8_t* path);
DosError RemoveDirectory(ShellSession& s, const uint8_t* path);
DosError DeleteFile(ShellSession& s, const uint8_t* path);
DosError RenameFile(ShellSession& s, const uint8_t* from, const uint8_t* to);

// Free bytes of a drive (letter A-Z): sectors per cluster x bytes per sector
// x free clusters, in 32 bits; nothing for a drive DOS does not know.
std::optional<uint32_t> FreeSpace(ShellSession& s, uint8_t letter);

struct DosTime {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1, day = 1;
    uint8_t dayOfWeek = 0;  // 0 = Sunday
};

DosTime GetTime(ShellSession& s);
DosDate GetDate(ShellSession& s);
// False when DOS refused the value.
bool SetTime(ShellSession& s, const DosTime& time);
bool SetDate(ShellSession& s, const DosDate& date);

struct DosVersion {
    uint8_t major = 0, minor = 0;
};
DosVersion GetDosVersion(ShellSession& s);

}  // namespace kesto
