// The record screen: the upper half with name, flags, password, last logon,
// note and whether the user is on now, and the lower half in one of four
// layouts. Every field has a fixed column in its template.
#pragma once

#include "userlog/userlog_session.h"

namespace kesto {

inline constexpr uint8_t kDisplayLevels = 4;

// Clears the screen and sends both halves of the record in
// the buffer; the closing prompt is the caller's.
void DrawRecordScreen(UserlogSession& s);

}  // namespace kesto
