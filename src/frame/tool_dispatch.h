// Parses OPTDATA and runs the selected tool.
#pragma once

#include "frame/session.h"

namespace kesto {

void RunSelectedTool(Session& s);

}  // namespace kesto
