#include "platform/host/scheduler.h"

#include <chrono>
#include <thread>

#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kesto::host {

namespace {

uint64_t MonotonicNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// How long a thread waiting for the baton spins before it sleeps. Measured
// with bench_host: a round trip between two lines takes about 4 us with this
// spin, 20 us with a 5 us spin and 30 us with none; one busy line then costs
// about one core, and thirty-one well under one and a half.
constexpr uint64_t kBatonSpinNs = 20'000;

}  // namespace

// The futex word is 1 while the baton is there to be taken.
void Baton::Give() {
    word_.store(1, std::memory_order_release);
    syscall(SYS_futex, &word_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void Baton::Take() {
    // The baton often comes back within microseconds (the loop polls and
    // hands it on): a short spin saves the sleep and the wake-up.
    // Longer waits sleep in the kernel, so a line without the baton costs
    // no processor time.
    uint64_t spinUntil = MonotonicNs() + kBatonSpinNs;
    for (int i = 1; kBatonSpinNs != 0; ++i) {
        if (word_.load(std::memory_order_relaxed) == 1) break;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (i % 16 == 0 && MonotonicNs() >= spinUntil) break;
    }
    for (;;) {
        int expected = 1;
        if (word_.compare_exchange_strong(expected, 0, std::memory_order_acquire)) return;
        syscall(SYS_futex, &word_, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
    }
}

Scheduler::Scheduler(ClockMode mode)
    : mode_(mode), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), realStartNs_(MonotonicNs()) {}

void Scheduler::Notify() {
    uint64_t one = 1;
    ssize_t ignored = write(wakeFd_, &one, sizeof one);
    (void)ignored;
}

void Scheduler::DrainWake() {
    uint64_t count = 0;
    ssize_t ignored = read(wakeFd_, &count, sizeof count);
    (void)ignored;
}

Scheduler::~Scheduler() {
    // Participants still waiting are dropped and run to their end, so no
    // thread outlives the scheduler.
    for (auto& p : participants_) p->dropped = true;
    for (;;) {
        Participant* next = nullptr;
        for (auto& p : participants_) {
            if (!p->finished && p->waiting) {
                next = p.get();
                break;
            }
        }
        if (next == nullptr) break;
        next->reason = WakeReason::Dropped;
        Resume(*next);
    }
    for (auto& p : participants_) {
        if (p->thread.joinable()) p->thread.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
}

Scheduler::Ticks Scheduler::Now() const { return TicksAt(mode_ == ClockMode::Real ? MonotonicNs() : 0); }

Scheduler::Ticks Scheduler::TicksAt(uint64_t nowNs) const {
    if (mode_ == ClockMode::Virtual) return virtualNow_;
    return (nowNs - realStartNs_) / 10'000'000;
}

Scheduler::Participant* Scheduler::Find(int id) const {
    // Every host service asks for its line: the answer is remembered.
    const bool indexed = id >= 0 && static_cast<size_t>(id) < byId_.size();
    if (indexed && byId_[static_cast<size_t>(id)] != nullptr && !byId_[static_cast<size_t>(id)]->finished) {
        return byId_[static_cast<size_t>(id)];
    }
    for (auto& p : participants_) {
        if (p->id == id && !p->finished) {
            if (indexed) byId_[static_cast<size_t>(id)] = p.get();
            return p.get();
        }
    }
    return nullptr;
}

void Scheduler::Start(int id, std::function<void()> body) {
    auto p = std::make_unique<Participant>();
    Participant* raw = p.get();
    raw->id = id;
    raw->waiting = true;
    raw->ready = [] { return true; };
    raw->thread = std::thread([this, raw, body = std::move(body)] {
        raw->go.Take();
        body();
        raw->finished = true;
        raw->waiting = false;
        mainGo_.Give();
    });
    participants_.push_back(std::move(p));
    if (id >= 0 && static_cast<size_t>(id) >= byId_.size()) byId_.resize(static_cast<size_t>(id) + 1, nullptr);
}

void Scheduler::Resume(Participant& p) {
    BeginTurn(p);
    p.go.Give();
    mainGo_.Take();
}

WakeReason Scheduler::Wait(int id, const Predicate& ready, std::optional<Ticks> deadline) {
    Participant* p = Find(id);
    if (p == nullptr) return WakeReason::Dropped;
    if (p->dropped) return WakeReason::Dropped;
    p->ready = ready;
    p->deadline = deadline;
    GiveUpTurn(*p);
    return p->dropped ? WakeReason::Dropped : p->reason;
}

bool Scheduler::GiveUpTurn(Participant& p) {
    p.waiting = true;
    uint64_t nowNs = mode_ == ClockMode::Real ? MonotonicNs() : 0;
    bool turnEnded = false;
    if (mode_ == ClockMode::Real && !MayHandOffDirectly(nowNs)) {
        // The loop's turn is due. Its reading of input is done here, on
        // this thread, which holds the baton as the loop would: waking the
        // loop's thread and waiting for it to hand the baton back would
        // cost two sleeps and two wake-ups.
        EndTurn(p, nowNs);
        if (onHandOff) onHandOff(p.id);
        turnEnded = true;
        LoopTurn();
        nowNs = MonotonicNs();
    }
    // The baton goes straight to the next ready participant when there is
    // one, which halves the hand-offs of a busy host; the loop gets a turn
    // at least every kDirectTurns so that input, timers and events go on.
    Participant* next = nullptr;
    if (MayHandOffDirectly(nowNs)) next = PickNext(TicksAt(nowNs));
    if (next == &p) {
        // Nobody else is ready: the line goes on, its turn too, but this
        // counts as a turn, so a line that polls in a loop still lets the
        // loop run.
        ++directTurns_;
        p.waiting = false;
        p.ready = nullptr;
        if (turnEnded) BeginTurn(p);
        return turnEnded;
    }
    if (!turnEnded) {
        EndTurn(p, nowNs);
        if (onHandOff) onHandOff(p.id);
    }
    if (next != nullptr) {
        ++directTurns_;
        if (onTick) onTick(Now());
        BeginTurn(*next);
        next->go.Give();
    } else {
        directTurns_ = 0;
        mainGo_.Give();
    }
    p.go.Take();
    p.waiting = false;
    p.ready = nullptr;
    return true;
}

bool Scheduler::Yield(int id) {
    Participant* p = Find(id);
    if (p == nullptr || p->dropped) return false;
    // A participant that yielded is ready again at once (Wakes).
    p->yielded = true;
    p->deadline.reset();
    return GiveUpTurn(*p);
}

void Scheduler::Drop(int id) {
    if (Participant* p = Find(id)) p->dropped = true;
}

bool Scheduler::IsDropped(int id) const {
    Participant* p = Find(id);
    return p == nullptr || p->dropped;
}

bool Scheduler::IsRunning(int id) const { return Find(id) != nullptr; }

bool Scheduler::MayHandOffDirectly(uint64_t nowNs) const {
    // On the virtual clock the loop gets a turn every kDirectTurns; on the
    // real clock every quarter millisecond, to read what callers typed.
    if (mode_ == ClockMode::Virtual) return directTurns_ < kDirectTurns;
    return nowNs - loopTurnNs_ < kLoopTurnNs;
}

void Scheduler::At(Ticks tick, std::function<void()> fn) { events_.emplace(tick, std::move(fn)); }

bool Scheduler::Wakes(Participant& p, Ticks now) const {
    if (p.finished || !p.waiting) return false;
    if (p.dropped) {
        p.reason = WakeReason::Dropped;
    } else if (p.yielded || (p.ready && p.ready())) {
        p.reason = WakeReason::Ready;
    } else if (p.deadline && *p.deadline <= now) {
        p.reason = WakeReason::TimedOut;
    } else {
        return false;
    }
    return true;
}

Scheduler::Participant* Scheduler::PickNext(Ticks now) {
    size_t n = participants_.size();
    // A line woken by what it waited for (a key, its timer) goes before the
    // lines that merely gave up their turn, so that a caller typing at a
    // prompt is answered at once however busy the other lines are. Among
    // woken lines the real clock prefers the one whose recent turns were
    // shortest (an echo before a listing); the virtual clock keeps plain
    // rotation, so tests stay deterministic.
    for (bool yielders : {false, true}) {
        Participant* best = nullptr;
        size_t bestIndex = 0;
        for (size_t step = 0; step < n; ++step) {
            size_t index = (cursor_ + step) % n;
            Participant& p = *participants_[index];
            if (p.yielded != yielders || !Wakes(p, now)) continue;
            if (best == nullptr || (mode_ == ClockMode::Real && !yielders && p.recentTurnNs < best->recentTurnNs)) {
                best = &p;
                bestIndex = index;
            }
            if (mode_ == ClockMode::Virtual || yielders) break;
        }
        if (best != nullptr) {
            cursor_ = bestIndex + 1;
            best->yielded = false;
            return best;
        }
    }
    return nullptr;
}

void Scheduler::BeginTurn(Participant& p) {
    if (mode_ == ClockMode::Real) p.turnStartNs = MonotonicNs();
}

void Scheduler::EndTurn(Participant& p, uint64_t nowNs) {
    if (mode_ != ClockMode::Real) return;
    uint64_t turn = nowNs - p.turnStartNs;
    p.recentTurnNs = (p.recentTurnNs * 3 + turn) / 4;
    if (onTurnEnd) onTurnEnd(p.id, turn);
}

std::optional<Scheduler::Ticks> Scheduler::NextDeadline() const {
    std::optional<Ticks> next;
    for (auto& p : participants_) {
        if (p->finished || !p->waiting || !p->deadline) continue;
        if (!next || *p->deadline < *next) next = p->deadline;
    }
    if (!events_.empty() && (!next || events_.begin()->first < *next)) next = events_.begin()->first;
    return next;
}

void Scheduler::RunDueEvents() {
    Ticks now = Now();
    while (!events_.empty() && events_.begin()->first <= now) {
        auto fn = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        fn();
    }
}

void Scheduler::AdvanceTo(Ticks tick) {
    if (mode_ == ClockMode::Virtual && tick > virtualNow_) virtualNow_ = tick;
    if (onTick) onTick(Now());
}

void Scheduler::LoopTurn() {
    RunDueEvents();
    if (waitForIo) waitForIo(Ticks{0});
    if (onTick) onTick(Now());
    directTurns_ = 0;
    loopTurnNs_ = MonotonicNs();
}

void Scheduler::Run() {
    stopping_ = false;
    while (!stopping_) {
        bool alive = false;
        for (auto& p : participants_) alive = alive || !p->finished;
        if (!alive && events_.empty() && !persistent) break;

        RunDueEvents();
        if (mode_ == ClockMode::Real && waitForIo) waitForIo(Ticks{0});
        if (Participant* p = PickNext(Now())) {
            if (onTick) onTick(Now());
            directTurns_ = 0;
            loopTurnNs_ = MonotonicNs();
            Resume(*p);
            ReapFinished();
            continue;
        }

        std::optional<Ticks> next = NextDeadline();
        if (mode_ == ClockMode::Virtual) {
            if (next) {
                AdvanceTo(*next);
                continue;
            }
            if (onIdle && onIdle()) continue;
            // Every line waits for something that can never come: end them.
            for (auto& p : participants_) {
                if (!p->finished) p->dropped = true;
            }
            if (!alive) break;
            continue;
        }
        if (!alive && !waitForIo) break;
        std::optional<Ticks> maxWait;
        if (next) {
            Ticks now = Now();
            maxWait = *next > now ? *next - now : 0;
        }
        if (waitForIo) waitForIo(maxWait);
        if (onTick) onTick(Now());
    }
    ReapFinished();
    cursor_ = 0;
}

void Scheduler::ReapFinished() {
    for (size_t i = participants_.size(); i-- > 0;) {
        if (participants_[i]->finished) Reap(i);
    }
}

void Scheduler::Reap(size_t index) {
    auto& p = participants_[index];
    if (p->thread.joinable()) p->thread.join();
    for (Participant*& known : byId_) {
        if (known == p.get()) known = nullptr;
    }
    participants_.erase(participants_.begin() + static_cast<std::ptrdiff_t>(index));
    // The participant that was to have the next turn keeps it.
    if (index < cursor_) --cursor_;
    if (cursor_ >= participants_.size()) cursor_ = 0;
}

}  // namespace kesto::host
