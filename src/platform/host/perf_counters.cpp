/*
 * Accumulates nanosecond measurements into the hundredths-of-a-second counters that live in
 * emulated host memory. Turns and disk calls go through AddDword, which keeps the fraction for the
 * next call; response, turnaround and throughput samples go through AddTimed, which rounds each
 * one. A key sets two flags per line: the next output clears the first, the next wait for a key
 * clears both. Tick derives idle time from the clock and the summed turns, and at intervals sums
 * the per-line counters into the totals block.
 */
#include "platform/host/perf_counters.h"

#include "frame/line_record.h"

namespace kesto::host {

namespace {

constexpr uint64_t kNsPerHundredth = 10'000'000;
constexpr uint64_t kLongQuantumNs = 500'000'000;
constexpr int kQuanta = 10;
constexpr uint64_t kTotalsTicks = 98;
// Where the host keeps its totals in the previous-totals block.
constexpr uint16_t kIdleTotalAt = 0xDC;
constexpr uint16_t kBusyTotalAt = 0xE0;
constexpr uint16_t kDiskTotalAt = 0xE4;

}  // namespace

// startNs_ is read from now_, which works because the class declares now_ before it. Counted lets
// line numbers 0 to editionLines through, both included, so editionLines must stay below
// kMaxLines, the size of the per-line arrays.
PerfCounters::PerfCounters(HostMemory& memory, const HostMemoryMap& map, uint8_t editionLines, NowNs now)
    : memory_(memory),
      map_(map),
      block_(map.Plan().statistics),
      editionLines_(editionLines),
      now_(std::move(now)),
      startNs_(now_()) {}

// With 4,000,000 ns carried over and 17,000,000 new, the sum of 21,000,000 adds 2 hundredths and
// leaves 1,000,000 for next time. Without the carry, turns shorter than 10 ms would add nothing.
void PerfCounters::AddDword(uint16_t offset, uint64_t ns, uint64_t& remainder) {
    remainder += ns;
    uint64_t whole = remainder / kNsPerHundredth;
    remainder %= kNsPerHundredth;
    if (whole == 0) return;
    FarPtr at = map_.LineTable(offset);
    memory_.SetDword(at, static_cast<uint32_t>(memory_.Dword(at) + whole));
}

void PerfCounters::LineRan(int line, uint64_t ns) {
    // Added before the line check, so that a turn of a number outside the counted range is still
    // not taken for idle time.
    busyNs_ += ns;
    if (!Counted(line)) return;
    AddDword(static_cast<uint16_t>(block_.busyTimes + line * 4), ns, busyCarry_[static_cast<size_t>(line)]);
    if (ns > kLongQuantumNs) NoteQuantum(line, ns);
}

void PerfCounters::DiskTime(int line, uint64_t ns) {
    if (!Counted(line)) return;
    AddDword(static_cast<uint16_t>(block_.diskTimes + line * 4), ns, diskCarry_[static_cast<size_t>(line)]);
}

void PerfCounters::NoteQuantum(int line, uint64_t ns) {
    uint64_t hundredths = ns / kNsPerHundredth;
    // A duration is a word in the table, so turns beyond 65535 hundredths are held at that value
    // instead of wrapping to a short one.
    uint16_t duration = hundredths > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(hundredths);
    uint8_t function = memory_.Byte(map_.LineRecord(line) + linerecord::kFunction);
    uint16_t tag = static_cast<uint16_t>(line << 8 | function);
    auto durationAt = [this](int i) { return map_.LineTable(static_cast<uint16_t>(block_.longQuanta + i * 2)); };
    auto tagAt = [this](int i) { return map_.LineTable(static_cast<uint16_t>(block_.longQuantaTags + i * 2)); };
    int at = 0;
    while (at < kQuanta && memory_.Word(durationAt(at)) >= duration) ++at;
    if (at == kQuanta) return;
    // Shifts from the bottom up, so each entry is copied before it is overwritten; the last one
    // drops out.
    for (int i = kQuanta - 1; i > at; --i) {
        memory_.SetWord(durationAt(i), memory_.Word(durationAt(i - 1)));
        memory_.SetWord(tagAt(i), memory_.Word(tagAt(i - 1)));
    }
    memory_.SetWord(durationAt(at), duration);
    memory_.SetWord(tagAt(at), tag);
}

void PerfCounters::Tick(uint64_t nowTicks) {
    uint64_t elapsed = now_() - startNs_;
    uint64_t idle = (elapsed > busyNs_ ? elapsed - busyNs_ : 0) / kNsPerHundredth;
    // Adds just the growth since the last tick, so a counter cleared in memory goes on from zero
    // instead of jumping back to the full idle time.
    if (idle > idleShown_) {
        FarPtr at = map_.LineTable(block_.idleTotal);
        memory_.SetDword(at, static_cast<uint32_t>(memory_.Dword(at) + (idle - idleShown_)));
        idleShown_ = idle;
    }
    if (nowTicks < nextTotalsTick_ || map_.Plan().perfBlock == 0) return;
    nextTotalsTick_ = nowTicks + kTotalsTicks;
    uint32_t busy = 0, disk = 0;
    for (int n = 0; n <= editionLines_; ++n) {
        busy += memory_.Dword(map_.LineTable(static_cast<uint16_t>(block_.busyTimes + n * 4)));
        disk += memory_.Dword(map_.LineTable(static_cast<uint16_t>(block_.diskTimes + n * 4)));
    }
    FarPtr totals = map_.PerfBlock();
    memory_.SetDword(totals + kIdleTotalAt, memory_.Dword(map_.LineTable(block_.idleTotal)));
    memory_.SetDword(totals + kBusyTotalAt, busy);
    memory_.SetDword(totals + kDiskTotalAt, disk);
}

void PerfCounters::AddTimed(uint16_t counts, uint16_t times, int line, uint64_t ns) {
    FarPtr count = map_.LineTable(static_cast<uint16_t>(counts + line * 2));
    FarPtr time = map_.LineTable(static_cast<uint16_t>(times + line * 2));
    // Rounds to the nearest hundredth: 14 ms counts as 1, 15 ms as 2. A sample under 5 ms adds no
    // time but still raises the count.
    uint64_t hundredths = (ns + kNsPerHundredth / 2) / kNsPerHundredth;
    memory_.SetWord(count, static_cast<uint16_t>(memory_.Word(count) + 1));
    memory_.SetWord(time, static_cast<uint16_t>(memory_.Word(time) + hundredths));
}

void PerfCounters::KeyArrived(int line) {
    if (!Counted(line)) return;
    auto i = static_cast<size_t>(line);
    // The first key not yet answered starts the clock; keys typed ahead of
    // the answer do not restart it.
    if (awaitingOutput_[i] || awaitingWait_[i]) return;
    keyAtNs_[i] = now_();
    awaitingOutput_[i] = true;
    awaitingWait_[i] = true;
}

// Relies on LineOutput having checked the line and its flag. awaitingWait_ stays set, so the
// turnaround of the same key runs on.
void PerfCounters::Answered(int line) {
    auto i = static_cast<size_t>(line);
    awaitingOutput_[i] = false;
    AddTimed(block_.respCounts, block_.respTimes, line, now_() - keyAtNs_[i]);
}

void PerfCounters::WaitsForKey(int line) {
    if (!Counted(line)) return;
    auto i = static_cast<size_t>(line);
    if (!awaitingWait_[i]) return;
    awaitingWait_[i] = false;
    // A line that waits again without having written anything gets no response sample for that
    // key.
    awaitingOutput_[i] = false;
    AddTimed(block_.turnCounts, block_.turnTimes, line, now_() - keyAtNs_[i]);
}

void PerfCounters::OutputHeld(int line, uint64_t ns) {
    if (!Counted(line)) return;
    AddTimed(block_.thptCounts, block_.thptTimes, line, ns);
}

}  // namespace kesto::host
