// A BBS caller's 80x24 screen, rendered by libvterm from the bytes a line
// received: CP437 characters, a form feed clearing the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesto::testing {

// The rows as UTF-8, trailing blanks dropped.
std::vector<std::string> RenderScreen(std::string_view received);

// Rows joined with a newline, for comparing with a picture.
std::string ScreenPicture(std::string_view received);

}  // namespace kesto::testing
