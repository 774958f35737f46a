// The userlog editor: one line at a time walks the userlog record by record,
// looks at each in four layouts, changes it and commits it.
#pragma once

#include "userlog/userlog_session.h"

namespace kesto {

// Runs the editor on the calling line until the operator quits. False, with
// the refusal shown and nothing changed, when another line holds the editor.
bool RunUserlogEditor(UserlogSession& s);

// The key table the command loop looks keys up in, as typed (no folding).
bool IsCommandKey(uint8_t key);

}  // namespace kesto
