// The DOS emulator shell: its banner, the command loop and the execution of
// one command line.
#pragma once

#include <cstdint>

#include "shell/loop/shell_session.h"

namespace kesto {

// How a command goes back to the loop.
enum class Next : uint8_t {
    Continue,         // a line break, then the prompt
    ContinueQuietly,  // the prompt only
    Exit,             // leave the shell
};

// What the OPTDATA switches grant the shell.
struct ShellRights {
    uint8_t featureMask = 0;  // the kFeature bits of the command groups allowed
    uint8_t accessLevel = kLevelNone;
    bool oneShot = false;  // run the parameter as one command line (/B)
};

// Takes the caller's rights and sets up the home directory from the
// OPTDATA parameter (upper case, paramLength bytes). False when the
// parameter names no existing directory (SetUpHomeDir).
bool EnterShell(ShellSession& s, const ShellRights& rights, const uint8_t* param, size_t paramLength);

// Clears the screen and shows the banner.
void ShowBanner(ShellSession& s);

// The shell. With oneShot set, the command line already in lineBuffer
// (input.lineLength characters) runs first, without banner, and the shell
// returns where it would wait for the keyboard; otherwise the banner comes
// first. Returns when EXIT runs.
void RunShell(ShellSession& s);

// The caller dropped while the shell ran: closes what the interrupted
// command holds (its abort hook), then a running batch file.
void AbortShell(ShellSession& s);

// Runs the command line in lineBuffer (its first length characters).
Next ExecuteLine(ShellSession& s, uint8_t length);

}  // namespace kesto
