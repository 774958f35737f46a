// Password guessing: the back-off and lockout of failed logons, and the
// stand-in hash that makes a missing password cost as much as a wrong one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/host/logon_guard.h"
#include "platform/host/password_hash.h"

namespace kesto::host {
namespace {

TEST(LogonGuard, FailuresBackOffThenLockOutAndFade) {
    LogonGuardPolicy policy;  // 3 free, 1 s doubling to 30 s, lockout at 10 for 15 min
    LogonGuard guard(policy);
    struct Row {
        const char* name;
        int failuresBefore;  // of SYSOP from 10.0.0.1, one a tick apart
        LogonGuard::Ticks wait;
        bool lockedOut;
    };
    const Row rows[] = {
        {"the first try", 0, 0, false},
        {"after two failures", 2, 0, false},
        {"after the free three", 3, 100, false},
        {"then doubling", 4, 200 + 100 - 1, false},
    };
    LogonGuard::Ticks now = 1000;
    int failures = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (; failures < row.failuresBefore; ++failures) guard.Failed("sysop", "10.0.0.1", now++);
        LogonGuard::Verdict v = guard.Check("SYSOP", "10.0.0.1", now - 1);
        EXPECT_EQ(v.waitTicks, row.wait);
        EXPECT_EQ(v.lockedOut, row.lockedOut);
    }
    for (; failures < policy.lockoutFailures; ++failures) guard.Failed("sysop", "10.0.0.1", now++);
    EXPECT_TRUE(guard.Check("sysop", "10.0.0.9", now).lockedOut) << "the name is locked from anywhere";
    EXPECT_TRUE(guard.Check("guest", "10.0.0.1", now).lockedOut) << "the address is locked for any name";
    EXPECT_FALSE(guard.Check("guest", "10.0.0.9", now).lockedOut);
    EXPECT_EQ(guard.Check("guest", "10.0.0.9", now).waitTicks, 0u);
    LogonGuard::Ticks quiet = now - 1 + policy.lockoutTicks;
    EXPECT_FALSE(guard.Check("sysop", "10.0.0.1", quiet).lockedOut) << "forgotten after a quiet lockout time";
    EXPECT_EQ(guard.Check("sysop", "10.0.0.1", quiet).waitTicks, 0u);
}

TEST(LogonGuard, ParallelGuessesQueueAndAGoodLogonClearsOnlyTheName) {
    LogonGuard guard;
    for (int i = 0; i < 3; ++i) guard.Failed("sysop", "10.0.0.1", 0);
    // Three callers from one address guessing at once wait one after another.
    guard.Failed("a", "10.0.0.1", 0);
    guard.Failed("b", "10.0.0.1", 0);
    EXPECT_EQ(guard.Check("c", "10.0.0.1", 0).waitTicks, 100u + 200u + 400u);
    guard.Succeeded("SYSOP");
    EXPECT_EQ(guard.Check("sysop", "10.0.0.2", 0).waitTicks, 0u);
    EXPECT_EQ(guard.Check("sysop", "10.0.0.1", 0).waitTicks, 700u);
}

TEST(LogonGuard, AFloodOfNamesStaysBounded) {
    LogonGuard guard;
    for (int i = 0; i < 20000; ++i) guard.Failed("name" + std::to_string(i), "10.0.0.1", static_cast<uint64_t>(i));
    // The newest names are still remembered; the table did not grow without end.
    for (int i = 0; i < 3; ++i) guard.Failed("last", "10.0.0.2", 20000);
    EXPECT_EQ(guard.Check("last", "10.0.0.3", 20000).waitTicks, 100u);
    EXPECT_EQ(guard.Check("name19999", "10.0.0.3", 20000).waitTicks, 0u);
    EXPECT_GT(guard.Check("x", "10.0.0.1", 20000).waitTicks, 0u) << "the address is still remembered";
}

TEST(PasswordHash, AMissingPasswordTakesAsLongToRefuseAsAWrongOne) {
    auto hash = HashPassword("right-password");
    ASSERT_TRUE(hash);
    StandInPasswordHash();  // made once, ahead of the measurement
    EXPECT_TRUE(VerifyPasswordOrStandIn(hash, "right-password"));
    EXPECT_FALSE(VerifyPasswordOrStandIn(std::nullopt, "right-password"));
    EXPECT_FALSE(VerifyPasswordOrStandIn(std::string(), "right-password")) << "no system password set";
    // The three cases take turns, so that a busy machine slows them alike.
    const std::optional<std::string> against[] = {hash, std::nullopt, std::string()};
    std::vector<double> ms[3];
    for (int round = 0; round < 7; ++round) {
        for (int i = 0; i < 3; ++i) {
            auto start = std::chrono::steady_clock::now();
            VerifyPasswordOrStandIn(against[i], "wrong");
            ms[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    double median[3];
    for (int i = 0; i < 3; ++i) {
        std::sort(ms[i].begin(), ms[i].end());
        median[i] = ms[i][ms[i].size() / 2];
    }
    // Without a stand-in a missing hash is refused in microseconds; with it,
    // all three are the same memory-hard check, apart from noise.
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i == 1 ? "unknown name" : "no system password");
        EXPECT_GT(median[i], median[0] * 0.5) << median[0] << " ms against " << median[i] << " ms";
        EXPECT_LT(median[i], median[0] * 2.0) << median[0] << " ms against " << median[i] << " ms";
    }
}

}  // namespace
}  // namespace kesto::host
