// The requests the console writes into the line table and a line's task
// block, carried out by the host between two turns: a killed call ends at
// once, a line marked down goes down once its caller has gone and takes no
// new calls, a line brought up is idle again.
#pragma once

#include <string>

namespace kesto::host {

class Host;

// One look at every line's requests; cheap enough for every hand-off.
void ApplyLineRequests(Host& host);

// False for a line that must take no new call: down, or going down.
bool TakesCalls(Host& host, int line);

// A console's message for the line is waiting in its caller context.
bool MessageWaiting(Host& host, int line);
// The waiting message, its carriage returns made line ends; the line's
// waiting flag is cleared. Empty when none waits.
std::string TakeMessage(Host& host, int line);

}  // namespace kesto::host
