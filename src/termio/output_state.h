// Per-line fields of the text output routines.
#pragma once

#include <cstdint>

namespace kesto {

struct IoSession;

// A tool's interruption hook: called with a key typed during hooked output.
// Returning true interrupts the output; the hook names where to go on by
// setting resumePoint.
using OutputHook = bool (*)(IoSession&, uint16_t key);

inline constexpr int kStagingBufferSize = 2400;

struct OutputState {
    uint8_t stagingBuffer[kStagingBufferSize];
    uint8_t charBuffer[2];
    OutputHook outputHook;
    // The running invocation's session, for the output callback.
    IoSession* session;
    uint16_t resumePoint;
    uint16_t resumeStack;  // nesting level of the tool that installed the hook
    uint8_t interruptKey;  // the key that interrupted, for the resume point
    // Set by a hook that keeps typed keys in order: a key it passed over
    // during this output is not overtaken by a later one.
    uint8_t keyPassedOver;
    // ANSI output buffers, filled with their defaults at invoke.
    uint8_t colourBuffer[16];
    uint8_t cursorBuffer[12];
    uint8_t commandBuffer[8];
    uint8_t echoBuffer[2];
};

}  // namespace kesto
