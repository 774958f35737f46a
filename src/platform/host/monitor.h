// One line watching another: the watched line's output is copied to the
// watcher's terminal, and the watcher may put keys into its input. The
// watched line's monitored-by byte tells the module who watches it.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/host_services.h"

namespace kesto::host {

class Host;
struct HostLine;

// Refused with reason 1 when the line has no port or no terminal, 2 when it
// is already watched (or is the watcher itself).
LineControlResult Attach(Host& host, int watcher, uint8_t line);
// Ends the watch when this watcher holds it.
void Release(Host& host, int watcher, uint8_t line);
// A key into the line's input; a 0 and then a scan code make one extended key.
LineControlResult PassCharacter(Host& host, uint8_t line, uint8_t character);
void CopyToWatcher(Host& host, const HostLine& line, std::string_view bytes);
// A line's call has ended: what it watched and who watched it are let go.
void EndWatches(Host& host, int line);

}  // namespace kesto::host
