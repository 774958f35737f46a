// One line of the host: its transport, the keys that have arrived for it, and
// the module data of the invocation running on it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/scheduler.h"
#include "platform/term/terminal.h"

namespace kesto::host {

struct KeyEntry {
    uint16_t code = 0;     // a character, or 0 with a scan code in the high byte
    bool offered = false;  // already offered to the output callback
};

struct HostLine {
    int number = 0;
    term::Terminal* terminal = nullptr;
    std::deque<KeyEntry> keys;
    bool inputEnded = false;  // the caller has dropped once the keys run out

    // The running invocation's UDATA; fresh for every invocation.
    std::vector<uint8_t> udata;
    bool inModule = false;
    // Whose stored settings block UserDataStore loads and saves.
    uint16_t userRecord = 0;

    std::optional<Scheduler::Ticks> timerDeadline;
    // Set by the host's log-off function; the front end ends the call once
    // the module has returned.
    bool logoffRequested = false;
    // What the line's caller is doing, as a tool named it (WHO shows it).
    std::string activity;
};

}  // namespace kesto::host
