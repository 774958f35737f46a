// Drives, the country and the transfer area.
#include <cstring>

#include "frame/country.h"
#include "platform/dos/handlers.h"
#include "platform/memory/little_endian.h"

namespace kesto::dos {

namespace {

// Turns a caller's drive number into an index counted from 0: 3 becomes 2 (C:), while 0 means the
// current drive.
uint8_t DriveIndex(DosState& dos, uint8_t drive) {
    return drive == 0 ? dos.drives.Current() : static_cast<uint8_t>(drive - 1);
}

}  // namespace

// Only the pointer is kept, so the area must outlive its use by later calls.
DosError SetTransferArea(DosState& dos, uint8_t line, uint8_t* area) {
    dos.transferAreas[line] = area;
    return DosError::None;
}

// The number goes to Select as it stands, without DriveIndex's step down, and the answer is 26
// whatever was selected.
uint8_t SelectDrive(DosState& dos, uint8_t drive) {
    dos.drives.Select(drive);
    return 26;  // LASTDRIVE=Z
}

Result<DiskSpace> FreeSpace(DosState& dos, uint8_t drive) { return dos.drives.FreeSpace(DriveIndex(dos, drive)); }

// Every drive's DOS current directory is its root: the shell keeps its own.
DosError DriveCurrentDirectory(DosState& dos, uint8_t drive, uint8_t* buffer) {
    // Looked up only to check the drive: on an error the buffer stays untouched.
    Result<Drive*> found = dos.drives.Get(DriveIndex(dos, drive));
    if (!found.Ok()) return found.Error();
    // The root: an empty text (the buffer is DOS's 64 bytes; only the
    // terminator is written).
    if (buffer != nullptr) buffer[0] = 0;
    return DosError::None;
}

// With which at 0xFF the country comes from code, otherwise from which itself; 0 asks for the
// configured one. If 1 is configured, which 0xFF with code 49 gives FileNotFound. A null buffer
// still gets the check and the code.
Result<uint16_t> CountryInfo(DosState& dos, uint8_t which, uint16_t code, uint8_t* buffer) {
    const CountrySettings& configured = dos.config.country;
    const uint16_t configuredCode = dos.config.countryCode;
    uint16_t asked = which == 0xFF ? code : which;
    if (asked != 0 && asked != configuredCode) return DosError::FileNotFound;
    if (buffer != nullptr) {
        namespace country = country_info;
        // Clears the whole block, so fields not set below read as 0; the buffer must hold
        // country::kSize bytes.
        std::memset(buffer, 0, country::kSize);
        buffer[country::kDateFormat] = configured.dateOrder;
        buffer[country::kCurrency] = '$';
        buffer[country::kThousands] = ',';
        buffer[country::kDecimal] = '.';
        buffer[country::kDateSeparator] = configured.dateSeparator;
        buffer[country::kTimeSeparator] = configured.timeSeparator;
        buffer[country::kCurrencyFormat] = 0;
        buffer[country::kDigits] = 2;
        // Only bit 0 counts: 3 gives 1, 2 gives 0.
        buffer[country::kTimeFormat] = (configured.clock24 & 0x01) != 0 ? 1 : 0;
        FarPtr caseMap = dos.layout.caseMap;
        // A far pointer lies in memory offset first, segment two bytes on.
        StoreLe16({buffer, country::kSize}, country::kCaseMap, caseMap.offset);
        StoreLe16({buffer, country::kSize}, country::kCaseMap + 2, caseMap.segment);
        buffer[country::kListSeparator] = ',';
    }
    return configuredCode;
}

}  // namespace kesto::dos
