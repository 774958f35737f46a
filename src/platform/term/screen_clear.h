// How a line's terminal clears its screen. BBS terminals clear on a form
// feed (0x0C); xterm-family terminals take it as a line feed, so there the
// form feed is sent as the ANSI erase-display and cursor-home instead.
#pragma once

#include <array>
#include <cstdint>

#include "platform/term/charset.h"

namespace kesto::term {

enum class ScreenClear : uint8_t {
    FormFeed,  // the terminal clears on 0x0C
    Ansi,      // 0x0C is sent as ESC [ 2 J ESC [ H
};

// What an ANSI terminal gets for a form feed: erase the display, cursor home.
inline constexpr std::array<uint8_t, 7> kAnsiClear = {0x1B, '[', '2', 'J', 0x1B, '[', 'H'};

// The terminal types that get UTF-8 (and a forced UTF-8) do not clear on FF.
ScreenClear ScreenClearFor(Charset charset);

}  // namespace kesto::term
