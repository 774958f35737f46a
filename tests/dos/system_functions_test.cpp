// Date and time, version, country, free space, drives and the process.
#include <sys/statvfs.h>

#include <stdlib.h>
#include <time.h>

#include "dos/dos_fixture.h"
#include "platform/dos/dos_clock.h"

namespace kesto::dos::testing {
namespace {

namespace fs = std::filesystem;

// Tests that need other settings change config_ first and then call Start again, before the calls
// that should see the new values.
class SystemFunctions : public DosFixture {};

// DOS picks the function by AH and takes most arguments as byte pairs in CX and DX. A date in DX
// is month in DH and day in DL, so (2 << 8) | 29 is February 29. Pointers and AL are set by the
// test afterwards.
DosRegisters Regs(uint8_t function, uint16_t cx = 0, uint16_t dx = 0) {
    DosRegisters regs;
    regs.SetAh(function);
    regs.cx = cx;
    regs.dx = dx;
    return regs;
}

// The fixture's clock stands at 1995-06-15 12:30:40.50. Function 0x2A gives the year in CX, month
// and day in DH and DL, and the weekday in AL counted from Sunday = 0. Function 0x2C gives hour,
// minute, second and hundredths in CH, CL, DH and DL.
TEST_F(SystemFunctions, DateAndTimeComeFromTheClock) {
    DosRegisters date = CallRegs(Regs(0x2A));
    EXPECT_EQ(date.cx, 1995);
    EXPECT_EQ(date.Dh(), 6);
    EXPECT_EQ(date.Dl(), 15);
    EXPECT_EQ(date.Al(), 4);  // Thursday
    DosRegisters time = CallRegs(Regs(0x2C));
    EXPECT_EQ(time.Ch(), 12);
    EXPECT_EQ(time.Cl(), 30);
    EXPECT_EQ(time.Dh(), 40);
    EXPECT_EQ(time.Dl(), 50);
}

TEST_F(SystemFunctions, SettingTheTimeMovesDosClockOnly) {
    // A copy of the machine's clock, to show that setting the DOS time does not write back to it.
    auto machine = now_;
    EXPECT_EQ(CallRegs(Regs(0x2D, (9 << 8) | 0, 0)).Al(), 0);
    EXPECT_EQ(now_, machine);
    // The set time must go on running with the machine's clock: 9:00:00 plus 65 seconds reads
    // 9:01:05.
    now_ += std::chrono::seconds(65);
    DosRegisters time = CallRegs(Regs(0x2C));
    EXPECT_EQ(time.Ch(), 9);
    EXPECT_EQ(time.Cl(), 1);
    EXPECT_EQ(time.Dh(), 5);
    // The date stayed.
    EXPECT_EQ(CallRegs(Regs(0x2A)).Dl(), 15);
    // A date set keeps the time of day.
    EXPECT_EQ(CallRegs(Regs(0x2B, 2024, (2 << 8) | 29)).Al(), 0);
    DosRegisters date = CallRegs(Regs(0x2A));
    EXPECT_EQ(date.cx, 2024);
    // DX as one word checks month and day together. 2024 is a leap year, so February 29 must be
    // accepted here.
    EXPECT_EQ(date.dx, (2 << 8) | 29);
    EXPECT_EQ(CallRegs(Regs(0x2C)).Ch(), 9);
}

// Conversions are remembered; a zone changed with tzset must still be seen,
// even one with the same names and offsets as the zone before.
TEST_F(SystemFunctions, FileStampsFollowAChangedTimeZone) {
    // 2015-03-20 12:00:00 UTC: summer time under the first US rule, not
    // under the second.
    const time_t t = 1426852800;
    // Rows three and four share names and offsets and differ in the rule alone: summer time starts
    // on March 8 or on April 5, so 12:00 UTC is 8:00 or 7:00 on March 20. The last two rows return
    // to earlier zones, where an answer left over from the row before would be wrong.
    struct Row {
        const char* tz;
        uint16_t hour;
    } rows[] = {
        {"UTC0", 12},
        {"EST5", 7},
        {"EST5EDT,M3.2.0,M11.1.0", 8},
        {"EST5EDT,M4.1.0,M10.5.0", 7},
        {"EST5EDT,M3.2.0,M11.1.0", 8},
        {"UTC0", 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tz);
        // setenv changes the environment of the whole process; tzset then makes the C library read
        // it.
        setenv("TZ", row.tz, 1);
        tzset();
        // The second pass asks again in the same zone, so a remembered answer is held to the same
        // values as a fresh one.
        for (int again = 0; again < 2; ++again) {
            FileStamp stamp = StampOf(timespec{t, 0});
            // A DOS date packs years since 1980 from bit 9, the month from bit 5 and the day from
            // bit 0: 35, 3 and 20 give 0x4674.
            EXPECT_EQ(stamp.date, ((2015 - 1980) << 9) | (3 << 5) | 20);
            // The hour sits from bit 11 up; minutes and seconds are zero here. Hour 8 gives
            // 0x4000.
            EXPECT_EQ(stamp.time, row.hour << 11);
            // A stamp holds local time, so the way back depends on the zone too and must return
            // the very same second.
            EXPECT_EQ(HostTimeOf(stamp).tv_sec, t);
        }
    }
}

TEST_F(SystemFunctions, InvalidDatesAndTimesAreRefused) {
    // Each row puts one field just out of its range and keeps the others valid, so a refusal can
    // be traced to that field. 2099 is not divisible by 4, hence has no February 29.
    struct Row {
        const char* name;
        DosRegisters regs;
    } rows[] = {
        {"year before 1980", Regs(0x2B, 1979, (1 << 8) | 1)},
        {"year after 2099", Regs(0x2B, 2100, (1 << 8) | 1)},
        {"month 13", Regs(0x2B, 1999, (13 << 8) | 1)},
        {"February 30", Regs(0x2B, 1999, (2 << 8) | 30)},
        {"February 29 in a common year", Regs(0x2B, 2099, (2 << 8) | 29)},
        {"day 0", Regs(0x2B, 1999, (1 << 8) | 0)},
        {"hour 24", Regs(0x2D, 24 << 8, 0)},
        {"minute 60", Regs(0x2D, (9 << 8) | 60, 0)},
        {"second 60", Regs(0x2D, 9 << 8, 60 << 8)},
        {"hundredths 100", Regs(0x2D, 9 << 8, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // AL is 0xFF for a refused date or time and 0 for one that was set.
        EXPECT_EQ(CallRegs(row.regs).Al(), 0xFF);
    }
    // A refusal must leave the clock alone; year and hour still show the fixture's start time.
    EXPECT_EQ(CallRegs(Regs(0x2A)).cx, 1995);
    EXPECT_EQ(CallRegs(Regs(0x2C)).Ch(), 12);
}

TEST_F(SystemFunctions, VersionIsASetting) {
    DosRegisters regs = CallRegs(Regs(0x30));
    EXPECT_EQ(regs.Al(), 6);
    EXPECT_EQ(regs.Ah(), 22);
    config_.versionMajor = 5;
    config_.versionMinor = 0;
    Start();
    regs = CallRegs(Regs(0x30));
    // Comparing the whole of AX checks both halves: major 5 in AL and minor 0 in AH.
    EXPECT_EQ(regs.ax, 5);
}

TEST_F(SystemFunctions, CountryBufferFromTheConfiguredCountry) {
    config_.country = CountrySettings{1, '.', ':', 1};
    config_.countryCode = 49;
    Start();
    // The filler makes untouched bytes visible: the zero expected at 0x0C can then only come from
    // the call.
    std::vector<uint8_t> buffer(34, 0xAA);
    DosRegisters regs = Regs(0x38);
    regs.dsDx = buffer.data();
    regs = CallRegs(regs);
    EXPECT_FALSE(regs.carry);
    EXPECT_EQ(regs.bx, 49);
    // The date format is a little-endian word at offset 0. The date separator follows at 0x0B, the
    // time separator at 0x0D, and bit 0 of 0x11 selects the 24-hour clock.
    EXPECT_EQ(buffer[0x00] | (buffer[0x01] << 8), 1);
    EXPECT_EQ(buffer[0x0B], '.');
    EXPECT_EQ(buffer[0x0D], ':');
    EXPECT_EQ(buffer[0x11] & 1, 1);
    EXPECT_EQ(buffer[0x0C], 0);  // separators are ASCIIZ
}

TEST_F(SystemFunctions, FreeSpaceFitsSixteenBits) {
    // Function 0x36 takes the drive in DL, counted from 1, so 3 is C:. It answers sectors per
    // cluster in AX, free clusters in BX, bytes per sector in CX and total clusters in DX.
    DosRegisters regs = CallRegs(Regs(0x36, 0, 3));
    struct statvfs fs {};
    ASSERT_EQ(statvfs(root_.c_str(), &fs), 0);
    uint64_t hostFree = uint64_t{fs.f_bavail} * fs.f_frsize;
    uint64_t reported = uint64_t{regs.ax} * regs.bx * regs.cx;
    EXPECT_EQ(regs.cx, 512);
    EXPECT_LE(regs.ax, 64);
    EXPECT_LE(regs.bx, regs.dx);
    EXPECT_LE(reported, hostFree);
    // The cap is there because 64 sectors of 512 bytes times a 16-bit count end at 0x7FFF8000
    // bytes, however large the host disk is. One percent allows for other programs using the disk
    // between the two readings, and one cluster for rounding down.
    EXPECT_GE(reported, std::min<uint64_t>(hostFree, 0x7FFF0000ull) * 99 / 100 - uint64_t{regs.ax} * 512);
    EXPECT_EQ(CallRegs(Regs(0x36, 0, 4)).ax, 0xFFFF);   // D: not mapped
    // The total is compared, since the free count may move between two calls.
    EXPECT_EQ(CallRegs(Regs(0x36, 0, 0)).dx, regs.dx);  // 0 = the current drive, C:
}

TEST_F(SystemFunctions, SizeLimitCutsWritesShortAndShowsInFreeSpace) {
    config_.drives[2]->sizeLimitBytes = 64 * 1024;
    WriteHost("OLD.DAT", std::string(60 * 1024, 'o'));
    Start();
    DosRegisters free = CallRegs(Regs(0x36, 0, 3));
    // DX gives the whole size, which is the limit of 64 KB and not that of the host disk; BX below
    // gives the 4 KB that OLD.DAT leaves.
    EXPECT_EQ(uint64_t{free.ax} * free.cx * free.dx, 64u * 1024);
    EXPECT_EQ(uint64_t{free.ax} * free.cx * free.bx, 4u * 1024);
    uint16_t handle = Create("C:\\NEW.DAT");
    // A full DOS disk is no error: the call succeeds with a short count, here 4096 of 5000 bytes,
    // and the next write reports 0.
    EXPECT_EQ(Write(handle, std::string(5000, 'n')), 4096);
    EXPECT_EQ(Write(handle, "more"), 0);
    Close(handle);
    EXPECT_EQ(fs::file_size(root_ / "NEW.DAT"), 4096u);
    EXPECT_EQ(ErrorOf(Call(0x41, "C:\\OLD.DAT")), 0);
    handle = Open("C:\\NEW.DAT", 2);
    DosRegisters end = Regs(0x42);
    // Method 2 with a zero offset in CX:DX moves to the end of the file. Deleting OLD.DAT gave its
    // 60 KB back, so 4096 + 5000 bytes now stay below the limit.
    end.SetAl(2);
    end.bx = handle;
    CallRegs(end);
    EXPECT_EQ(Write(handle, std::string(5000, 'n')), 5000);
    Close(handle);
}

TEST_F(SystemFunctions, DrivesCurrentDirectoryIsItsRoot) {
    // The drive table counts from 0 (4 is E:) while DL in function 0x47 counts from 1 (5 is E:).
    // E: is in the table but not ready, so it answers 21; D: is not in the table and answers 15.
    config_.drives[4] = DriveConfig{root_, true, "", 0};
    Start();
    std::vector<uint8_t> buffer(64, 0xAA);
    DosRegisters regs = Regs(0x47, 0, 3);
    regs.dsSi = buffer.data();
    regs = CallRegs(regs);
    EXPECT_FALSE(regs.carry);
    // DOS leaves out the drive and the leading backslash, so the root is an empty string.
    EXPECT_EQ(buffer[0], 0);
    regs = Regs(0x47, 0, 4);
    regs.dsSi = buffer.data();
    EXPECT_EQ(ErrorOf(CallRegs(regs)), 15);
    regs = Regs(0x47, 0, 5);
    regs.dsSi = buffer.data();
    EXPECT_EQ(ErrorOf(CallRegs(regs)), 21);
}

TEST_F(SystemFunctions, SelectingADriveChangesTheDefaultDrive) {
    config_.drives[3] = DriveConfig{Outside(), false, "", 0};
    Start();
    EXPECT_EQ(CallRegs(Regs(0x19)).Al(), 2);
    // Function 0x0E counts drives from 0, unlike 0x36 and 0x47, so 25 is Z:. AL returns the number
    // of drives whether or not the selection worked; 0x19 has to be asked to see the result.
    EXPECT_EQ(CallRegs(Regs(0x0E, 0, 25)).Al(), 26);  // Z: is not mapped: no change
    EXPECT_EQ(CallRegs(Regs(0x19)).Al(), 2);
    CallRegs(Regs(0x0E, 0, 3));
    EXPECT_EQ(CallRegs(Regs(0x19)).Al(), 3);
    // Names without a drive letter, relative or from the root, must now be looked up on D:.
    EXPECT_EQ(ErrorOfOpen("SECRET.TXT"), 0);
    EXPECT_EQ(ErrorOfOpen("\\SECRET.TXT"), 0);
}

TEST_F(SystemFunctions, ProcessAndListOfListsLiveInTheTablesArea) {
    DosRegisters psp = CallRegs(Regs(0x51));
    EXPECT_FALSE(psp.carry);
    EXPECT_EQ(psp.bx, kTablesSegment);
    // Offset 0x2C of the PSP holds the segment of the environment.
    EXPECT_EQ(memory_.Word(FarPtr{0x2C, psp.bx}), 0x1234);
    // The PSP starts with the bytes CD 20, the INT 20h instruction, which read as a little-endian
    // word give 0x20CD.
    EXPECT_EQ(memory_.Word(FarPtr{0x00, psp.bx}), 0x20CD);
    DosRegisters list = CallRegs(Regs(0x52));
    EXPECT_FALSE(list.carry);
    EXPECT_EQ(list.es, kTablesSegment);
    // The list of lists has a far pointer to the first system file table at offset 4. That table
    // starts with a 4-byte pointer to the next block, so its entry count is the word at +4.
    FarPtr firstTable = memory_.Far(FarPtr{static_cast<uint16_t>(list.bx + 4), list.es});
    EXPECT_EQ(firstTable.segment, kTablesSegment);
    EXPECT_EQ(memory_.Word(firstTable + 4), 5);  // the first block holds 5 entries
    EXPECT_EQ(CallRegs(Regs(0x62)).bx, kTablesSegment);
}

TEST_F(SystemFunctions, UnknownFunctionsAreError1) {
    // 0x3B, 0x45 and 0x4B are real DOS functions (change directory, duplicate handle, execute) and
    // are refused here just like a number DOS does not know.
    for (uint8_t function : std::initializer_list<uint8_t>{0x00, 0x3B, 0x45, 0x4B, 0xFF}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(ErrorOf(CallRegs(Regs(function))), 1);
    }
}

}  // namespace
}  // namespace kesto::dos::testing
