// Releasing what a line holds in the shared module state, when it leaves the
// module early or the userlog editor ends.
#pragma once

#include "frame/session.h"

namespace kesto {

void ReleaseLine(Session& s);

}  // namespace kesto
