// Runs the host's lines one at a time. Each line has its own thread, and a
// single baton passes between the lines and the scheduler loop, so exactly one
// of them runs at any moment and control changes hands only when a line waits
// inside a host service. Threads with a baton keep ASan, UBSan, valgrind and gdb
// working unchanged, at the cost of a futex hand-off per switch. A thread
// without the baton sleeps in the kernel; the loop sleeps in the I/O hook
// until input, a deadline or Notify() wakes it.
//
// Time is counted in host ticks (1/100 s). On the real clock ticks follow the
// machine's monotonic clock; on the virtual clock they advance only when every
// line waits, to the next deadline, which makes multi-line tests deterministic.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kesto::host {

enum class ClockMode { Real, Virtual };

enum class WakeReason { Ready, TimedOut, Dropped };

// Control passing between threads: Take sleeps on a futex until someone Gives.
class Baton {
public:
    void Give();
    void Take();

private:
    std::atomic<int> word_{0};
};

class Scheduler {
public:
    using Ticks = uint64_t;
    using Predicate = std::function<bool()>;

    explicit Scheduler(ClockMode mode);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts a participant; its body runs on its own thread whenever it holds
    // the baton. Call from the scheduler's thread (before or during Run).
    void Start(int id, std::function<void()> body);

    // The scheduler loop: runs participants until none is left, or until
    // Stop(). Between turns it calls the I/O hook (real clock).
    void Run();
    void Stop() { stopping_ = true; }

    // From a participant: gives up the baton until ready() holds, the
    // deadline passes, or the participant is dropped.
    WakeReason Wait(int id, const Predicate& ready, std::optional<Ticks> deadline);
    // From a participant: lets every other ready participant run first;
    // false when none was ready (and the loop's turn was not due), so the
    // participant went on without giving the baton away.
    bool Yield(int id);

    // Marks a participant as dropped: its pending or next Wait returns Dropped.
    void Drop(int id);
    bool IsDropped(int id) const;
    bool IsRunning(int id) const;

    // Runs fn on the scheduler's thread at the given tick (virtual clock:
    // scripted key arrivals and the like).
    void At(Ticks tick, std::function<void()> fn);

    Ticks Now() const;
    ClockMode Mode() const { return mode_; }

    // Real clock: called when no participant is ready, with how long it may
    // block (nullopt: until something happens); also called with 0 between
    // turns so input is read while lines run.
    std::function<void(std::optional<Ticks> maxWait)> waitForIo;
    // Virtual clock: called when every participant waits with no deadline;
    // returns true if it changed something (for example ended the input).
    std::function<bool()> onIdle;
    // A server keeps running with no participant until Stop().
    bool persistent = false;
    // Called after every change of the clock, with the new tick count.
    std::function<void(Ticks)> onTick;
    // Called on a participant's thread just before it gives the baton away
    // (it waits or yields and another runs): the moment to send the output
    // it has collected.
    std::function<void(int id)> onHandOff;

    // A descriptor the I/O hook polls: readable after Notify(). Notify may be
    // called from any thread (a worker that finished), so the loop wakes at
    // once instead of at its next deadline.
    int WakeFd() const { return wakeFd_; }
    void Notify();
    // Empties the wake descriptor (the I/O hook, after poll).
    void DrainWake();
    // Real clock: called when a participant's turn ends, with its length.
    std::function<void(int id, uint64_t ns)> onTurnEnd;

private:
    struct Participant {
        int id = 0;
        std::thread thread;
        Baton go;
        Predicate ready;
        std::optional<Ticks> deadline;
        bool waiting = false;
        bool finished = false;
        bool dropped = false;
        bool yielded = false;  // waiting only to give others a turn: ready at once
        uint64_t turnStartNs = 0;
        uint64_t recentTurnNs = 0;  // a running average of its turns' lengths
        WakeReason reason = WakeReason::Ready;
    };

    Participant* Find(int id) const;
    Participant* PickNext(Ticks now);
    bool Wakes(Participant& p, Ticks now) const;
    // Offers the baton to the others; false when p goes on at once.
    bool GiveUpTurn(Participant& p);
    Ticks TicksAt(uint64_t nowNs) const;
    // The loop's own work between turns, without waiting (real clock).
    void LoopTurn();
    void BeginTurn(Participant& p);
    void EndTurn(Participant& p, uint64_t nowNs);
    void Resume(Participant& p);
    std::optional<Ticks> NextDeadline() const;
    void RunDueEvents();
    void AdvanceTo(Ticks tick);
    // Joins a finished participant's thread and forgets it.
    void Reap(size_t index);
    void ReapFinished();

    ClockMode mode_;
    std::vector<std::unique_ptr<Participant>> participants_;
    // The first unfinished participant of each id, as Find last saw it.
    mutable std::vector<Participant*> byId_;
    Baton mainGo_;
    int wakeFd_ = -1;
    std::multimap<Ticks, std::function<void()>> events_;
    bool MayHandOffDirectly(uint64_t nowNs) const;
    static constexpr int kDirectTurns = 16;
    static constexpr uint64_t kLoopTurnNs = 250'000;
    uint64_t loopTurnNs_ = 0;
    int directTurns_ = 0;  // hand-offs between participants since the loop's last turn
    size_t cursor_ = 0;    // the participant to offer the next turn to first
    Ticks virtualNow_ = 0;
    uint64_t realStartNs_ = 0;
    bool stopping_ = false;
};

}  // namespace kesto::host
