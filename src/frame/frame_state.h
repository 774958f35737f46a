// The frame's own per-line fields in UDATA.
#pragma once

#include <cstdint>

#include "frame/host_info.h"

namespace kesto {

struct Session;

// A routine a tool registers while it holds something the host must have
// released if it aborts the line (an open file).
using AbortHook = void (*)(Session&);

inline constexpr int kOptTextSize = 128;
inline constexpr int kPromptTextSize = 128;
inline constexpr int kSettingsBufferSize = 4096 + 8;  // the save zeroes 4,099 bytes

struct FrameState {
    uint8_t optText[kOptTextSize];
    uint16_t hostStackSegment;
    AbortHook abortHook;
    // Closes a running batch file and clears the batch state; set by the
    // shell while a batch file is open.
    AbortHook batchCloser;
    uint8_t attachedLine;
    uint8_t shutdownPending;
    uint8_t shutdownRunning;
    uint8_t toolRefused;  // the selected tool refused to start (userlog editor busy)
    CountrySettings country;
    Session* session;  // the running invocation's session, for the output callback
    // The shell's prompt text, kept in the caller's stored settings block.
    uint8_t promptText[kPromptTextSize + 2];
    uint8_t settingsBuffer[kSettingsBufferSize];
};

}  // namespace kesto
