// The host's performance counters as the console reads them from the line
// table, on a clock the test moves.
#include <gtest/gtest.h>

#include "frame/line_record.h"
#include "platform/host/host_memory_map.h"
#include "platform/host/perf_counters.h"

namespace kesto::host {
namespace {

// Feeds PerfCounters run, disk, key and output events by hand and compares the figures it leaves
// in HostMemory at the offsets of the plan's statistics block. Durations go in as nanoseconds and
// come out as hundredths of a second, so 10 * kMs makes one unit. The fixture owns the clock: a
// test moves now, and the counters read it through the callback they were given.
constexpr uint64_t kMs = 1'000'000;

class HostCounters : public ::testing::Test {
protected:
    HostCounters() : map(memory, settings), counters(memory, map, settings.editionLines, [this] { return now; }) {}

    uint32_t Dword(uint16_t offset) { return memory.Dword(map.LineTable(offset)); }
    uint16_t Word(uint16_t offset) { return memory.Word(map.LineTable(offset)); }
    const StatisticsBlock& Block() { return map.Plan().statistics; }
    uint16_t PerLine(uint16_t base, int line, int width) { return static_cast<uint16_t>(base + line * width); }

    // Members are built in the order declared: settings and memory must exist before map takes
    // them, and now must be set before counters gets the clock that reads it.
    HostSettings settings;
    HostMemory memory;
    HostMemoryMap map;
    uint64_t now = 0;
    PerfCounters counters;
};

TEST_F(HostCounters, BusyAndDiskTimesCarryWhatIsBelowAHundredth) {
    counters.LineRan(2, 6 * kMs);
    EXPECT_EQ(Dword(PerLine(Block().busyTimes, 2, 4)), 0u);
    // Two runs of 6 ms make 12 ms, so one hundredth shows; rounding each run down by itself would
    // leave 0.
    counters.LineRan(2, 6 * kMs);
    EXPECT_EQ(Dword(PerLine(Block().busyTimes, 2, 4)), 1u);
    counters.DiskTime(2, 25 * kMs);
    EXPECT_EQ(Dword(PerLine(Block().diskTimes, 2, 4)), 2u);
    EXPECT_EQ(Dword(PerLine(Block().busyTimes, 3, 4)), 0u);
}

TEST_F(HostCounters, IdleIsTheTimeNoLineRan) {
    now = 1000 * kMs;
    counters.LineRan(1, 300 * kMs);
    counters.Tick(100);
    EXPECT_EQ(Dword(Block().idleTotal), 70u);
    // Another consumer zeroed it (a console's reset): only new idle time is added.
    memory.SetDword(map.LineTable(Block().idleTotal), 0);
    now += 500 * kMs;
    counters.Tick(150);
    EXPECT_EQ(Dword(Block().idleTotal), 50u);
}

TEST_F(HostCounters, LongestQuantaAboveHalfASecondLongestFirstWithLineAndFunction) {
    memory.SetByte(map.LineRecord(3) + linerecord::kFunction, 0x15);
    memory.SetByte(map.LineRecord(4) + linerecord::kFunction, 0x0A);
    counters.LineRan(3, 600 * kMs);
    counters.LineRan(4, 2000 * kMs);
    // Each run is judged alone: 400 and 500 ms together would pass half a second, but neither does
    // by itself.
    counters.LineRan(5, 400 * kMs);
    counters.LineRan(5, 500 * kMs);
    EXPECT_EQ(Word(Block().longQuanta), 200);
    EXPECT_EQ(Word(Block().longQuantaTags), 0x040A);
    EXPECT_EQ(Word(static_cast<uint16_t>(Block().longQuanta + 2)), 60);
    EXPECT_EQ(Word(static_cast<uint16_t>(Block().longQuantaTags + 2)), 0x0315);
    EXPECT_EQ(Word(static_cast<uint16_t>(Block().longQuanta + 4)), 0) << "half a second or less is not kept";
    // These runs give 70 to 81. Behind the 200 there are nine places, taken by 81 down to 73, so
    // the earlier 60 drops out too; byte offset 18 is the tenth word.
    for (int i = 0; i < 12; ++i) counters.LineRan(6, (700 + i * 10) * kMs);
    EXPECT_EQ(Word(static_cast<uint16_t>(Block().longQuanta + 18)), 73)
        << "only the ten longest stay: 200, then 81 down to 73";
}

TEST_F(HostCounters, ResponseAndTurnaroundRunFromTheFirstUnansweredKey) {
    counters.KeyArrived(1);
    now += 30 * kMs;
    counters.KeyArrived(1);  // typed ahead: the clock keeps running from the first
    counters.LineOutput(1);
    // The response closed at 30 ms with the first output, giving 3; turnaround runs on to the
    // first wait at 50 ms, giving 5. The second output and the second wait add no count.
    now += 20 * kMs;
    counters.LineOutput(1);
    counters.WaitsForKey(1);
    counters.WaitsForKey(1);
    EXPECT_EQ(Word(PerLine(Block().respCounts, 1, 2)), 1);
    EXPECT_EQ(Word(PerLine(Block().respTimes, 1, 2)), 3);
    EXPECT_EQ(Word(PerLine(Block().turnCounts, 1, 2)), 1);
    EXPECT_EQ(Word(PerLine(Block().turnTimes, 1, 2)), 5);
    counters.OutputHeld(1, 1234 * kMs);
    EXPECT_EQ(Word(PerLine(Block().thptCounts, 1, 2)), 1);
    EXPECT_EQ(Word(PerLine(Block().thptTimes, 1, 2)), 123);
}

TEST_F(HostCounters, PreviousTotalsFollowEveryNinetyEightTicks) {
    counters.LineRan(1, 500 * kMs);
    counters.DiskTime(1, 200 * kMs);
    now = 2000 * kMs;
    counters.Tick(0);
    FarPtr totals = map.PerfBlock();
    EXPECT_EQ(memory.Dword(totals + 0xDC), 150u);
    EXPECT_EQ(memory.Dword(totals + 0xE0), 50u);
    EXPECT_EQ(memory.Dword(totals + 0xE4), 20u);
    counters.LineRan(1, 500 * kMs);
    // The busy total has already grown to 100, but the copy must still show 50 until 98 ticks
    // after the first one.
    counters.Tick(97);
    EXPECT_EQ(memory.Dword(totals + 0xE0), 50u);
    counters.Tick(98);
    EXPECT_EQ(memory.Dword(totals + 0xE0), 100u);
}

}  // namespace
}  // namespace kesto::host
