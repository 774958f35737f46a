// The texts more than one tool shows, exactly as the caller sees them. A
// text ending in 0x00 (every plain literal) is shown as a line.
#pragma once

namespace kesto::msg {

// A drive or path the caller may not reach.
inline constexpr char kAccessDenied[] = "Access Denied!\r";
// A command that needs a name and was given none.
inline constexpr char kMissingParameters[] = "Missing parameter(s)";

}  // namespace kesto::msg
