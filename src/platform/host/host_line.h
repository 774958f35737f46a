// One line of the host: its transport, the keys that have arrived for it, and
// the module data of the invocation running on it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/scheduler.h"
#include "platform/host/window_size.h"
#include "platform/term/terminal.h"

namespace kesto::host {

// The type-ahead a line keeps: about a PC keyboard buffer and a fast paste.
// While it is full the host reads no more from the caller, so the
// connection itself pushes back.
inline constexpr size_t kTypeAheadKeys = 4096;

struct KeyEntry {
    uint16_t code = 0;     // a character, or 0 with a scan code in the high byte
    bool offered = false;  // already offered to the output callback
};

struct HostLine {
    int number = 0;
    term::Terminal* terminal = nullptr;
    std::deque<KeyEntry> keys;
    // Some key in keys has not been offered to the output callback yet:
    // what every print looks at, where most go out with none to offer.
    bool keysToOffer = false;
    bool inputEnded = false;  // the caller has dropped once the keys run out
    // The host dropped the line (DropLine): its next service call unwinds.
    // The scheduler knows it too; this copy is what every service reads.
    bool dropped = false;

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

    // The caller's network address (empty on the local console and in tests).
    std::string peerAddress;
    // Set once the caller has logged on; until then the line's input and
    // time are limited more tightly.
    bool authenticated = false;
    // A logged-on caller who presses no key for this long is warned, then
    // hung up; 0: never.
    Scheduler::Ticks idleTimeoutTicks = 0;
    Scheduler::Ticks lastKeyTick = 0;
    bool idleWarned = false;
    // What of the terminal's window size the caller's record holds, while
    // his record is on the line (set at logon, ended as it goes back).
    std::optional<AppliedWindowSize> windowApplied;
    // The terminal told a new window size; the line applies it when it next
    // runs, so a window that changes often costs nothing in between.
    bool windowChanged = false;
    // The terminal mode the module set (0 = the host's plain line mode).
    uint8_t terminalMode = 0;
    // The line whose terminal also gets this line's output (-1: none).
    int watcher = -1;
    // A key passed in by a watcher began with 0: its scan code follows.
    bool passedScanCodeNext = false;
    // The other side of the chat the line is in (-1: none); while it runs
    // the line's keys go to chatKeys, not to its type-ahead.
    int chatWith = -1;
    std::deque<uint16_t> chatKeys;
};

}  // namespace kesto::host
