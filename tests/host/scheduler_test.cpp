#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include "platform/host/scheduler.h"

namespace kesto::host {
namespace {

TEST(Scheduler, YieldingLinesTakeTurnsInOrder) {
    Scheduler scheduler(ClockMode::Virtual);
    std::vector<std::string> trace;
    for (int line : {1, 2, 3}) {
        scheduler.Start(line, [&, line] {
            for (int round = 0; round < 3; ++round) {
                trace.push_back(std::to_string(line) + ":" + std::to_string(round));
                scheduler.Yield(line);
            }
        });
    }
    scheduler.Run();
    EXPECT_EQ(trace, (std::vector<std::string>{"1:0", "2:0", "3:0", "1:1", "2:1", "3:1", "1:2", "2:2", "3:2"}));
}

TEST(Scheduler, VirtualClockJumpsToTheNextDeadline) {
    Scheduler scheduler(ClockMode::Virtual);
    std::vector<std::pair<int, uint64_t>> woke;
    scheduler.Start(1, [&] {
        scheduler.Wait(
            1, [] { return false; }, 250);
        woke.emplace_back(1, scheduler.Now());
    });
    scheduler.Start(2, [&] {
        scheduler.Wait(
            2, [] { return false; }, 40);
        woke.emplace_back(2, scheduler.Now());
    });
    scheduler.Run();
    EXPECT_EQ(woke, (std::vector<std::pair<int, uint64_t>>{{2, 40}, {1, 250}}));
}

TEST(Scheduler, DropWakesAWaitingParticipant) {
    Scheduler scheduler(ClockMode::Virtual);
    WakeReason reason = WakeReason::Ready;
    scheduler.Start(5, [&] {
        reason = scheduler.Wait(
            5, [] { return false; }, std::nullopt);
    });
    scheduler.At(10, [&] { scheduler.Drop(5); });
    scheduler.Run();
    EXPECT_EQ(reason, WakeReason::Dropped);
}

TEST(Scheduler, ReadyPredicateSeesEventsFromTheLoop) {
    Scheduler scheduler(ClockMode::Virtual);
    bool flag = false;
    uint64_t wokeAt = 0;
    scheduler.Start(1, [&] {
        scheduler.Wait(
            1, [&] { return flag; }, std::nullopt);
        wokeAt = scheduler.Now();
    });
    scheduler.At(77, [&] { flag = true; });
    scheduler.Run();
    EXPECT_EQ(wokeAt, 77u);
}

}  // namespace
}  // namespace kesto::host

namespace kesto::host {
namespace {

// A line that only yields while it waits for something the loop delivers
// (a scripted key, an input) must still let the loop run.
TEST(Scheduler, ALineThatPollsByYieldingStillLetsTheLoopRun) {
    Scheduler scheduler(ClockMode::Virtual);
    bool delivered = false;
    int polls = 0;
    scheduler.Start(1, [&] {
        // Only the loop runs this event, and only when it gets a turn.
        scheduler.At(scheduler.Now(), [&] { delivered = true; });
        while (!delivered && polls < 100000) {
            ++polls;
            scheduler.Yield(1);
        }
    });
    scheduler.Run();
    EXPECT_TRUE(delivered);
    EXPECT_LT(polls, 100);
}

TEST(Scheduler, NotifyWakesALoopAsleepInPollAtOnce) {
    Scheduler scheduler(ClockMode::Real);
    int polls = 0;
    // The loop sleeps without a time limit: only the wake descriptor ends it.
    scheduler.waitForIo = [&](std::optional<Scheduler::Ticks> maxWait) {
        ++polls;
        pollfd wake{scheduler.WakeFd(), POLLIN, 0};
        poll(&wake, 1, maxWait ? static_cast<int>(*maxWait * 10) : -1);
        scheduler.DrainWake();
    };
    std::atomic<bool> done{false};
    auto start = std::chrono::steady_clock::now();
    scheduler.Start(1, [&] {
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            done = true;
            scheduler.Notify();
        });
        scheduler.Wait(
            1, [&] { return done.load(); }, std::nullopt);
        worker.join();
    });
    scheduler.Run();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(done);
    EXPECT_LT(seconds, 5.0) << "the loop slept on after the worker was done";
    EXPECT_LT(polls, 100) << "the loop spun instead of sleeping";
}

}  // namespace
}  // namespace kesto::host

namespace kesto::host {
namespace {

// A line that yields with nobody else ready goes on with the same turn; the
// turns reported for it add up to no more than the time it ran, not to the
// time since its turn began counted again at every yield.
TEST(Scheduler, ALineThatGoesOnAfterYieldingReportsItsTurnOnce) {
    Scheduler scheduler(ClockMode::Real);
    uint64_t reportedNs = 0;
    scheduler.onTurnEnd = [&](int, uint64_t ns) { reportedNs += ns; };
    auto start = std::chrono::steady_clock::now();
    scheduler.Start(1, [&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < until) scheduler.Yield(1);
    });
    scheduler.Run();
    auto elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GT(reportedNs, 0u);
    EXPECT_LE(reportedNs, static_cast<uint64_t>(elapsedNs.count()));
}

}  // namespace
}  // namespace kesto::host
