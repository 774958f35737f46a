// Drives, the country and the transfer area.
#include <cstring>

#include "platform/dos/handlers.h"
#include "platform/memory/little_endian.h"

namespace kesto::dos {

namespace {

constexpr size_t kCountryBytes = 34;

namespace country {
constexpr size_t kDateFormat = 0x00;
constexpr size_t kCurrency = 0x02;
constexpr size_t kThousands = 0x07;
constexpr size_t kDecimal = 0x09;
constexpr size_t kDateSeparator = 0x0B;
constexpr size_t kTimeSeparator = 0x0D;
constexpr size_t kCurrencyFormat = 0x0F;
constexpr size_t kDigits = 0x10;
constexpr size_t kTimeFormat = 0x11;
constexpr size_t kCaseMap = 0x12;
constexpr size_t kListSeparator = 0x16;
}  // namespace country

uint8_t DriveIndex(DosState& dos, uint8_t drive) {
    return drive == 0 ? dos.drives.Current() : static_cast<uint8_t>(drive - 1);
}

}  // namespace

DosError SetTransferArea(DosState& dos, uint8_t line, uint8_t* area) {
    dos.transferAreas[line] = area;
    return DosError::None;
}

uint8_t SelectDrive(DosState& dos, uint8_t drive) {
    dos.drives.Select(drive);
    return 26;  // LASTDRIVE=Z
}

Result<DiskSpace> FreeSpace(DosState& dos, uint8_t drive) { return dos.drives.FreeSpace(DriveIndex(dos, drive)); }

// Every drive's DOS current directory is its root: the shell keeps its own.
DosError DriveCurrentDirectory(DosState& dos, uint8_t drive, uint8_t* buffer) {
    Result<Drive*> found = dos.drives.Get(DriveIndex(dos, drive));
    if (!found.Ok()) return found.Error();
    // The root: an empty text (the buffer is DOS's 64 bytes; only the
    // terminator is written).
    if (buffer != nullptr) buffer[0] = 0;
    return DosError::None;
}

Result<uint16_t> CountryInfo(DosState& dos, uint8_t which, uint16_t code, uint8_t* buffer) {
    const CountryConfig& configured = dos.config.country;
    uint16_t asked = which == 0xFF ? code : which;
    if (asked != 0 && asked != configured.code) return DosError::FileNotFound;
    if (buffer != nullptr) {
        std::memset(buffer, 0, kCountryBytes);
        buffer[country::kDateFormat] = static_cast<uint8_t>(configured.dateOrder);
        buffer[country::kCurrency] = '$';
        buffer[country::kThousands] = ',';
        buffer[country::kDecimal] = '.';
        buffer[country::kDateSeparator] = static_cast<uint8_t>(configured.dateSeparator);
        buffer[country::kTimeSeparator] = static_cast<uint8_t>(configured.timeSeparator);
        buffer[country::kCurrencyFormat] = 0;
        buffer[country::kDigits] = 2;
        buffer[country::kTimeFormat] = configured.clock24 ? 1 : 0;
        FarPtr caseMap = dos.layout.caseMap;
        StoreLe16({buffer, kCountryBytes}, country::kCaseMap, caseMap.offset);
        StoreLe16({buffer, kCountryBytes}, country::kCaseMap + 2, caseMap.segment);
        buffer[country::kListSeparator] = ',';
    }
    return configured.code;
}

}  // namespace kesto::dos
