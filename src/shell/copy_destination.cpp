// Closing COPY's destination and cleaning up after COPY, on every path out
// of it and when the host aborts the line.
#include "shell/copy_steps.h"
#include "shell/dos_calls.h"
#include "shell/file_calls.h"
#include "shell/word_compare.h"
#include "termio/block_file.h"

namespace kesto {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;

}  // namespace

bool SamePath(const uint8_t* a, const uint8_t* b) { return SameText(a, b); }

DosError CloseDestination(Session& s) {
    CopyState& c = s.state.copy;
    if (c.destOpen == 0) return DosError::None;
    c.destOpen = 0;
    uint16_t handle = c.destHandle;
    c.destHandle = 0;
    bool created = c.destCreated != 0;
    bool replacement = c.destReplacement != 0;
    c.destCreated = 0;
    c.destReplacement = 0;
    if (c.dstDevice != 0 || handle == 0) return DosError::None;

    DosError error = DosError::None;
    if (c.dstAppendEof != 0 && !created) {
        ByteCount put = WriteHandle(s, handle, &kCtrlZ, 1);
        error = put.error != DosError::None ? put.error : put.count < 1 ? DosError::DiskFull : DosError::None;
    }
    if (replacement) {
        // A destination that is not complete never takes the place of the
        // file it was to replace.
        if (created || error != DosError::None) {
            DiscardReplacement(s, handle, c.destPath);
            return error;
        }
        error = CommitReplacement(s, handle, c.destPath);
        if (error != DosError::None) DiscardReplacement(s, handle, c.destPath);
        return error;
    }
    CloseFile(s, handle);
    if (created) DeleteFile(s, c.destPath);
    return error;
}

void CopyCleanup(Session& s) {
    CopyState& c = s.state.copy;
    if (c.sourceHandle != 0) {
        uint16_t handle = c.sourceHandle;
        c.sourceHandle = 0;
        CloseFile(s, handle);
    }
    CloseDestination(s);
    s.state.frame.abortHook = nullptr;
    // Closing the printer is harmless when none is open, so it is always done.
    s.host.Printer(PrinterOp::Close, c.destDeviceCode, nullptr);
    c.printerOpen = 0;
}

}  // namespace kesto
