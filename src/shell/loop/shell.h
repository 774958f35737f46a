// The DOS emulator shell: its banner, the command loop and the execution of
// one command line.
#pragma once

#include <cstdint>

#include "frame/session.h"

namespace kesto {

// How a command goes back to the loop.
enum class Next : uint8_t {
    Continue,         // a line break, then the prompt
    ContinueQuietly,  // the prompt only
    Exit,             // leave the shell
};

// Clears the screen and shows the banner.
void ShowBanner(Session& s);

// The shell. With oneShot set, the command line already in lineBuffer
// (input.lineLength characters) runs first, without banner, and the shell
// returns where it would wait for the keyboard; otherwise the banner comes
// first. Returns when EXIT runs.
void RunShell(Session& s);

// Runs the command line in lineBuffer (its first length characters).
Next ExecuteLine(Session& s, uint8_t length);

}  // namespace kesto
