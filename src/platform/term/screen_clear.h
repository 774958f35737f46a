// How a line's terminal clears its screen. BBS terminals clear on a form
// feed (0x0C); xterm-family terminals take it as a line feed, so there the
// form feed is sent as the ANSI erase-display and cursor-home instead.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/term/charset.h"

namespace kesto::term {

enum class ScreenClear : uint8_t {
    FormFeed,  // the terminal clears on 0x0C
    Ansi,      // 0x0C is sent as ESC [ 2 J ESC [ H
};

// The terminal types that get UTF-8 (and a forced UTF-8) do not clear on FF.
ScreenClear ScreenClearFor(Charset charset);

// Module output (CP437) with each form feed as the terminal clears: the
// text itself when nothing changes, else its changed copy in scratch.
std::span<const uint8_t> WithScreenClear(ScreenClear clear, std::span<const uint8_t> text,
                                         std::vector<uint8_t>& scratch);

}  // namespace kesto::term
