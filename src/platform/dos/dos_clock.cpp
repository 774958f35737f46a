/*
 * Runs the DOS clock as an offset from the machine's local time and converts file times between
 * the host's form and packed DOS stamps. Clock values are hundredths of a second since 1970-01-01,
 * counted in local wall time rather than UTC. SetDate and SetTime change only offsetCentis_; the
 * reading methods split the moved time into day and time of day. StampOf and HostTimeOf do not use
 * the offset, and each remembers recent conversions per thread for as long as the zone stays the
 * same.
 */
#include "platform/dos/dos_clock.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

namespace kesto::dos {

namespace {

constexpr int64_t kCentisPerDay = 24 * 60 * 60 * 100;

// Rounds down where C++ division rounds towards zero, which matters before 1970. One hundredth
// before the epoch, -1, gives day -1 and FloorMod 8639999, the last hundredth of that day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, so that a leap day falls at the very end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    int64_t era = FloorDiv(year, 400);
    int64_t yearOfEra = year - era * 400;
    // The days before a month counted from March: 0 for March, 155 / 5 = 31 for April, 308 / 5 =
    // 61 for May.
    int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, which
    // therefore comes out as 0.
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    int64_t year;
    int64_t month;
    int64_t day;
};

// The inverse of DaysFromCivil, with the same March-based years.
Civil CivilFromDays(int64_t days) {
    days += 719468;
    int64_t era = FloorDiv(days, 146097);
    int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would be 400.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return Civil{yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int DaysInMonth(int64_t year, int64_t month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, as it indexes the table; SetDate checks that first.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The zone the C library converts with, as far as it shows it: TZ and what
// tzset made of it (names, offset, summer time).
struct Zone {
    const char* tz = nullptr;
    const char* standardName = nullptr;
    const char* summerName = nullptr;
    long offset = 0;
    int summer = 0;
    friend bool operator==(const Zone&, const Zone&) = default;
};

Zone CurrentZone() { return Zone{std::getenv("TZ"), tzname[0], tzname[1], timezone, daylight}; }

// The last conversions of each thread, a slot per key: a folder's files
// mostly share a few seconds, and each file's time is converted several
// times on its way (listed, opened, copied). They count only while the
// zone stays the one they were made in, so a changed TZ (with tzset) is
// converted afresh.
template <typename Key, typename Value>
class Remembered {
public:
    std::optional<Value> Find(Key key) {
        if (CurrentZone() != zone_) return std::nullopt;
        const Slot& slot = slots_[SlotOf(key)];
        // Without the used flag, an untouched slot would pass for a conversion of key 0.
        if (!slot.used || slot.key != key) return std::nullopt;
        return slot.value;
    }
    // Called after converting: the conversion may have read a changed TZ.
    void Keep(Key key, Value value) {
        if (Zone now = CurrentZone(); now != zone_) {
            // Conversions made in the old zone must go before the new one is recorded, or Find
            // would accept them again.
            slots_ = {};
            zone_ = now;
        }
        slots_[SlotOf(key)] = Slot{key, value, true};
    }

private:
    static constexpr size_t kSlots = 64;
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };
    // Neighbouring seconds get different slots, while keys 64 apart replace one another. A
    // negative time wraps to a large unsigned value and still lands in range.
    static size_t SlotOf(Key key) { return static_cast<size_t>(key) % kSlots; }

    Zone zone_;
    std::array<Slot, kSlots> slots_{};
};

FileStamp Pack(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    // Years the seven-bit field cannot hold are clamped: earlier ones to 1980-01-01 00:00:00,
    // later ones to 2107-12-31 23:59:58.
    if (year < 1980) return FileStamp{0, (1 << 5) | 1};
    if (year > 2107) return FileStamp{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
    // Seconds are kept in steps of two: 31 is stored as 15 and reads back as 30.
    return FileStamp{static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2)),
                     static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day)};
}

}  // namespace

DosClock::DosClock(Clock now) : now_(std::move(now)) {
    // Without TZ the C library reads the zone file again for every local
    // time it converts back (mktime): twice per file COPY writes. Naming
    // the machine's zone once makes it read it once.
    static std::once_flag once;
    // The environment belongs to the whole process, so this runs once however many clocks are
    // made. A TZ already set is left alone.
    std::call_once(once, [] {
        if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
        tzset();
    });
}

int64_t DosClock::MachineCentis() const {
    auto now = now_();
    // Rounding down keeps the fraction at 0 to 99 hundredths, even before 1970.
    auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(now - seconds).count() / 10;
    time_t t = std::chrono::system_clock::to_time_t(seconds);
    tm local{};
    localtime_r(&t, &local);
    // Counting days from the local fields makes the result wall time, so it jumps when summer time
    // begins or ends, and DOS time jumps with it.
    int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    int64_t ofDay = (int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec) * 100 + centis;
    return days * kCentisPerDay + ofDay;
}

DosDate DosClock::Date() const {
    int64_t days = FloorDiv(DosCentis(), kCentisPerDay);
    Civil civil = CivilFromDays(days);
    // Day 0 was a Thursday, hence the 4 with Sunday as 0.
    return DosDate{static_cast<uint16_t>(civil.year), static_cast<uint8_t>(civil.month),
                   static_cast<uint8_t>(civil.day), static_cast<uint8_t>(FloorMod(days + 4, 7))};
}

DosTime DosClock::Time() const {
    int64_t ofDay = FloorMod(DosCentis(), kCentisPerDay);
    return DosTime{static_cast<uint8_t>(ofDay / 360000), static_cast<uint8_t>(ofDay / 6000 % 60),
                   static_cast<uint8_t>(ofDay / 100 % 60), static_cast<uint8_t>(ofDay % 100)};
}

bool DosClock::SetDate(uint16_t year, uint8_t month, uint8_t day) {
    // The month is checked before DaysInMonth uses it. A refused date leaves the offset as it was.
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return false;
    }
    // Read once, so the time of day and the new offset refer to the same instant and the DOS time
    // does not shift. Starting from no offset, a date three days ahead gives 3 * 8640000 =
    // 25920000.
    int64_t machine = MachineCentis();
    int64_t ofDay = FloorMod(machine + offsetCentis_, kCentisPerDay);
    offsetCentis_ = DaysFromCivil(year, month, day) * kCentisPerDay + ofDay - machine;
    return true;
}

bool DosClock::SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
    if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) return false;
    int64_t machine = MachineCentis();
    // Keeps the DOS date: setting 01:00 at 23:00 moves the clock back 22 hours, not on to the next
    // day.
    int64_t days = FloorDiv(machine + offsetCentis_, kCentisPerDay);
    int64_t ofDay = ((int64_t{hour} * 60 + minute) * 60 + second) * 100 + hundredths;
    offsetCentis_ = days * kCentisPerDay + ofDay - machine;
    return true;
}

timespec DosClock::NowOnHost() const {
    int64_t centis = DosCentis();
    Civil civil = CivilFromDays(FloorDiv(centis, kCentisPerDay));
    int64_t ofDay = FloorMod(centis, kCentisPerDay);
    tm local{};
    local.tm_year = static_cast<int>(civil.year - 1900);
    local.tm_mon = static_cast<int>(civil.month - 1);
    local.tm_mday = static_cast<int>(civil.day);
    local.tm_hour = static_cast<int>(ofDay / 360000);
    local.tm_min = static_cast<int>(ofDay / 6000 % 60);
    local.tm_sec = static_cast<int>(ofDay / 100 % 60);
    // Lets mktime decide from the zone's rules whether summer time holds on the DOS date, which
    // may differ from today's.
    local.tm_isdst = -1;
    return timespec{mktime(&local), static_cast<long>(ofDay % 100) * 10000000L};
}

FileStamp DosClock::NowStamp() const {
    DosDate date = Date();
    DosTime time = Time();
    return Pack(date.year, date.month, date.day, time.hour, time.minute, time.second);
}

FileStamp StampOf(const timespec& hostTime) {
    thread_local Remembered<time_t, FileStamp> remembered;
    // Only whole seconds count; the stamp has no room for a finer part.
    time_t t = hostTime.tv_sec;
    if (std::optional<FileStamp> known = remembered.Find(t)) return *known;
    tm local{};
    localtime_r(&t, &local);
    FileStamp stamp =
        Pack(int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    remembered.Keep(t, stamp);
    return stamp;
}

timespec HostTimeOf(FileStamp stamp) {
    thread_local Remembered<uint32_t, time_t> remembered;
    uint32_t key = (uint32_t{stamp.date} << 16) | stamp.time;
    if (std::optional<time_t> known = remembered.Find(key)) return timespec{*known, 0};
    tm local{};
    local.tm_year = 80 + (stamp.date >> 9);
    // Nothing is checked here, as mktime carries fields out of range over: a stamp of all zeros
    // has month -1 and day 0 and becomes 30 November 1979.
    local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
    local.tm_mday = stamp.date & 0x1F;
    local.tm_hour = stamp.time >> 11;
    local.tm_min = (stamp.time >> 5) & 0x3F;
    local.tm_sec = (stamp.time & 0x1F) * 2;
    local.tm_isdst = -1;
    time_t t = mktime(&local);
    remembered.Keep(key, t);
    return timespec{t, 0};
}

timespec HostNow() {
    timespec now{};
    // The coarse clock is cheaper to read but moves only with the kernel's tick. What SetDate and
    // SetTime changed does not show here.
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

}  // namespace kesto::dos
