// The selective search: by a text in the name, by a mask of the A1-A4 flags
// or by privilege, continued from the next record with Ctrl-L.
#pragma once

#include <optional>
#include <span>

#include "userlog/editor_ops.h"

namespace kesto {

After SelectiveSearch(UserlogSession& s);
// The last search from the record after the current one; without one, the
// record again.
After ContinueSearch(UserlogSession& s);

// Whether the record passes the search the state defines.
bool SearchMatches(const UserlogState& state, ConstUserRecordView record);

// A privilege as typed: leading blanks, then digits up to the first other
// character (none: 0). Nothing when it is above 255.
std::optional<uint8_t> ParsePrivText(std::span<const uint8_t> text);

}  // namespace kesto
