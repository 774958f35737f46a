/*
 * Clears the line's in-module flag, releases both locks under its number and lets go of an
 * attached line; 0xFF then marks it gone, so a repeated call skips it.
 */
#include "module/release.h"

namespace kesto {

void ReleaseLine(Session& s) {
    uint8_t line = s.LineNumber();
    if (line < kMaxLines) s.shared.inModuleFlags[line] = 0;
    ReleaseLock(s.shared.userlogEditLock, line);
    ReleaseLock(s.shared.statsSamplerLock, line);
    FrameState& frame = s.frame;
    if (frame.attachedLine != 0xFF) {
        s.host.LineControl(LineControlOp::Release, frame.attachedLine, 0);
        frame.attachedLine = 0xFF;
    }
    if (frame.shutdownPending != 0 && frame.shutdownRunning != 1) {
        frame.shutdownPending = 0;
    }
}

}  // namespace kesto
