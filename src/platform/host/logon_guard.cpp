#include "platform/host/logon_guard.h"

#include <algorithm>
#include <vector>

#include "platform/memory/ascii.h"

namespace kesto::host {

namespace {

// Names are matched as the userlog matches them: letter case aside.
std::string NameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = AsciiUpper(c);
    return key;
}

constexpr size_t kMaxEntries = 4096;

}  // namespace

LogonGuard::Verdict LogonGuard::CheckOne(Table& table, const std::string& key, Ticks now) {
    auto it = table.find(key);
    if (it == table.end()) return {};
    Record& r = it->second;
    if (now - r.lastFailure >= policy_.lockoutTicks) {
        table.erase(it);
        return {};
    }
    Verdict verdict;
    verdict.lockedOut = r.failures >= policy_.lockoutFailures;
    verdict.waitTicks = r.nextTry > now ? r.nextTry - now : 0;
    return verdict;
}

LogonGuard::Verdict LogonGuard::Check(std::string_view name, std::string_view address, Ticks now) {
    Verdict byName = CheckOne(names_, NameKey(name), now);
    Verdict byAddress = CheckOne(addresses_, std::string(address), now);
    return {byName.lockedOut || byAddress.lockedOut, std::max(byName.waitTicks, byAddress.waitTicks)};
}

void LogonGuard::FailOne(Table& table, const std::string& key, Ticks now) {
    if (table.size() >= kMaxEntries) Forget(table, now);
    Record& r = table[key];
    ++r.failures;
    r.lastFailure = now;
    // The free failures cost nothing; the try after the last of them waits.
    int over = r.failures - policy_.freeFailures + 1;
    if (over <= 0) return;
    Ticks delay = policy_.firstDelayTicks;
    for (int i = 1; i < over && delay < policy_.maxDelayTicks; ++i) delay *= 2;
    delay = std::min(delay, policy_.maxDelayTicks);
    // Tries made in parallel queue behind each other.
    r.nextTry = std::max(r.nextTry, now) + delay;
}

void LogonGuard::Failed(std::string_view name, std::string_view address, Ticks now) {
    FailOne(names_, NameKey(name), now);
    FailOne(addresses_, std::string(address), now);
}

void LogonGuard::Succeeded(std::string_view name) { names_.erase(NameKey(name)); }

void LogonGuard::Forget(Table& table, Ticks now) {
    std::erase_if(table, [&](const auto& entry) { return now - entry.second.lastFailure >= policy_.lockoutTicks; });
    if (table.size() < kMaxEntries) return;
    // Still full: the older half goes at once, so that a flood of names
    // costs this walk only once per many failures.
    std::vector<Ticks> times;
    times.reserve(table.size());
    for (const auto& entry : table) times.push_back(entry.second.lastFailure);
    auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    Ticks cut = *middle;
    std::erase_if(table, [&](const auto& entry) { return entry.second.lastFailure < cut; });
    // Failures all at one tick: the cut spared them; drop from the front.
    while (table.size() >= kMaxEntries) table.erase(table.begin());
}

}  // namespace kesto::host
