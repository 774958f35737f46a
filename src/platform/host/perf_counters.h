// The host's performance counters, kept where the module reads them: in the
// line table's statistics block, in hundredths of a second.
//
//   idle time      time no line held the baton (the host waited for input
//                  or a timer);
//   busy time      per line, the time it held the baton: from the moment it
//                  was resumed to the moment it waited again, processor and
//                  disk together;
//   disk time      per line, the time spent inside DOS calls;
//   response       per line, from a key's arrival to the line's next output
//                  (how soon the caller sees something happen);
//   turnaround     per line, from a key's arrival to the line's next wait
//                  for a key (the whole work the key started);
//   throughput     per line, each time its output waited for a caller who
//                  could not take it as fast (a full queue), for how long;
//   longest quanta the ten longest turns above 500 ms, longest first, each
//                  with a tag: the line number in the high byte and its
//                  function code in the low byte.
//
// Counts and times of response, turnaround and throughput are words that
// wrap; a console clears them after each sample. Every 98 ticks the host
// copies its idle, busy and disk totals into the previous-totals block.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/host/host_memory_map.h"
#include "platform/memory/host_memory.h"

namespace kesto::host {

class PerfCounters {
public:
    using NowNs = std::function<uint64_t()>;

    PerfCounters(HostMemory& memory, const HostMemoryMap& map, uint8_t editionLines, NowNs now);

    // A line's turn with the baton has ended after ns.
    void LineRan(int line, uint64_t ns);
    // A line spent ns inside a DOS call.
    void DiskTime(int line, uint64_t ns);
    // The clock moved: idle time, the previous totals.
    void Tick(uint64_t nowTicks);

    void KeyArrived(int line);
    // Output of a line: the answer to the key it waits on, if any. Most
    // output answers none, so that test comes first, here.
    void LineOutput(int line) {
        if (Counted(line) && awaitingOutput_[static_cast<size_t>(line)]) Answered(line);
    }
    void WaitsForKey(int line);
    // A line's output waited ns for its caller.
    void OutputHeld(int line, uint64_t ns);

private:
    // Adds ns to a dword counter in hundredths, carrying the remainder.
    void AddDword(uint16_t offset, uint64_t ns, uint64_t& remainder);
    void AddTimed(uint16_t counts, uint16_t times, int line, uint64_t ns);
    void NoteQuantum(int line, uint64_t ns);
    void Answered(int line);
    bool Counted(int line) const { return line >= 0 && line <= editionLines_; }

    HostMemory& memory_;
    const HostMemoryMap& map_;
    StatisticsBlock block_;
    uint8_t editionLines_;
    NowNs now_;
    uint64_t startNs_ = 0;
    uint64_t busyNs_ = 0;     // all lines, since start
    uint64_t idleShown_ = 0;  // idle hundredths already added
    uint64_t nextTotalsTick_ = 0;
    std::array<uint64_t, kMaxLines> busyCarry_{};
    std::array<uint64_t, kMaxLines> diskCarry_{};
    std::array<uint64_t, kMaxLines> keyAtNs_{};  // 0 = no key waiting for its answer
    std::array<bool, kMaxLines> awaitingOutput_{};
    std::array<bool, kMaxLines> awaitingWait_{};
};

}  // namespace kesto::host
