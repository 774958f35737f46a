// Refused calls go into the log at most once a second, so that a flood of
// calls cannot flood the log as well; the next note counts the ones between.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/host/host.h"

namespace kesto::host {

class RefusalNotes {
public:
    void Note(Host& host, const std::string& text) {
        constexpr Scheduler::Ticks kNoteTicks = 100;
        const Scheduler::Ticks now = host.GetScheduler().Now();
        if (notedAt_ && now - *notedAt_ < kNoteTicks) {
            ++unnoted_;
            return;
        }
        const std::string more =
            unnoted_ == 0 ? std::string() : " (" + std::to_string(unnoted_) + " more refused before)";
        host.Log().Host(text + more);
        notedAt_ = now;
        unnoted_ = 0;
    }

private:
    std::optional<Scheduler::Ticks> notedAt_;
    size_t unnoted_ = 0;
};

}  // namespace kesto::host
