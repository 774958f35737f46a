// DOS's clock: the machine's local time moved by an offset that setting the
// date or time changes; the machine's own clock is never set. Also the DOS
// date and time words of files.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include <time.h>

#include "frame/dos_values.h"

namespace kesto::dos {

// The date, time and file stamp are the contract's (frame/dos_values.h).

class DosClock {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit DosClock(Clock now);

    DosDate Date() const;
    DosTime Time() const;
    // False for a date DOS refuses (years 1980-2099) or a time out of range.
    bool SetDate(uint16_t year, uint8_t month, uint8_t day);
    bool SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);

    bool Shifted() const { return offsetCentis_ != 0; }
    // DOS's present as a host time, to stamp files written while shifted.
    timespec NowOnHost() const;
    FileStamp NowStamp() const;

private:
    Clock now_;
    int64_t offsetCentis_ = 0;

    int64_t MachineCentis() const;
    int64_t DosCentis() const { return MachineCentis() + offsetCentis_; }
};

// A host modification time in the machine's local time as a DOS stamp,
// held to the years DOS can show (1980-2107).
FileStamp StampOf(const timespec& hostTime);
timespec HostTimeOf(FileStamp stamp);
// The host's time now, from the coarse clock the kernel stamps new files
// with: what a file made this moment shows, without asking for it.
timespec HostNow();

}  // namespace kesto::dos
