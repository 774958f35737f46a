// The record screen: the upper half with name, flags, password, last logon,
// note and whether the user is on now, and the lower half in one of four
// layouts. Every field has a fixed column in its template.
#pragma once

#include <cstddef>
#include <string_view>

#include "userlog/userlog_session.h"

namespace kesto {

inline constexpr uint8_t kDisplayLevels = 4;

// Record text as the screens show it, at most width bytes of it into out: a
// byte that would end the text or move the cursor shows as a dot. Returns
// how many were written.
size_t CopyShownText(std::string_view text, size_t width, uint8_t* out);

// Clears the screen and sends both halves of the record in
// the buffer; the closing prompt is the caller's.
void DrawRecordScreen(UserlogSession& s);

// The three statistics lines of the second layout: the column heads, the
// totals and the last 24 hours.
void DrawStatisticsLines(UserlogSession& s);

}  // namespace kesto
