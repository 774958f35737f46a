#include "frame/tool_dispatch.h"

namespace kesto {

// FIXME: OPTDATA parsing and the tools arrive with the shell.
void RunSelectedTool(Session&) {}

}  // namespace kesto
