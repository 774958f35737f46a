// Commands over every record of the userlog - marking old users deleted,
// setting and clearing A flags for all, resetting News read - and the two
// statistics commands: zeroing one user's and the system's caller number.
#pragma once

#include <cstdint>

#include "userlog/editor_ops.h"

namespace kesto {

After MarkOldUsers(UserlogSession& s);
After GangSetClear(UserlogSession& s);
After ResetNewsRead(UserlogSession& s);
After ZeroStatistics(UserlogSession& s);
After ChangeCallerNumber(UserlogSession& s);

// today minus days, by whole months back from the day of the month; every
// February has 28 days. A date before 1 January 1900 stops there.
RecordDate DaysBefore(RecordDate today, uint16_t days);

// Last on before the cutoff day; the cutoff day itself is not old.
bool LastOnBefore(RecordDate lastOn, RecordDate cutoff);

}  // namespace kesto
