// Slows down password guessing. Failed logons are counted per name and per
// caller address; after the first few, each further failure doubles the time
// the next try of that name or from that address must wait, and a name or
// address with many failures is locked out for a while. The counts fade once
// a name or address has been quiet for the lockout's length. Telnet logons
// and any other kind of line share one guard.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kesto::host {

struct LogonGuardPolicy {
    using Ticks = uint64_t;
    int freeFailures = 3;         // failures before tries have to wait
    Ticks firstDelayTicks = 100;  // then 1 s, 2 s, 4 s ...
    Ticks maxDelayTicks = 3000;   // ... up to 30 s
    int lockoutFailures = 10;     // then a lockout
    Ticks lockoutTicks = 90000;   // of 15 minutes; also how long failures are remembered
};

class LogonGuard {
public:
    using Ticks = LogonGuardPolicy::Ticks;

    explicit LogonGuard(LogonGuardPolicy policy = {}) : policy_(policy) {}

    struct Verdict {
        bool lockedOut = false;
        Ticks waitTicks = 0;  // before the password may be checked
    };
    // What a logon try of name from address meets at tick now.
    Verdict Check(std::string_view name, std::string_view address, Ticks now);
    void Failed(std::string_view name, std::string_view address, Ticks now);
    // A good logon clears the name's count (not the address's: one good
    // account must not buy an attacker fresh guesses at the others).
    void Succeeded(std::string_view name);

private:
    struct Record {
        int failures = 0;
        Ticks lastFailure = 0;
        Ticks nextTry = 0;  // no check before this tick
    };
    using Table = std::map<std::string, Record, std::less<>>;

    Verdict CheckOne(Table& table, const std::string& key, Ticks now);
    void FailOne(Table& table, const std::string& key, Ticks now);
    // Keeps the tables small under a flood of names: forgets quiet entries.
    void Forget(Table& table, Ticks now);

    LogonGuardPolicy policy_;
    Table names_;
    Table addresses_;
};

}  // namespace kesto::host
