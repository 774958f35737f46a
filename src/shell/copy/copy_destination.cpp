// Closing COPY's destination and cleaning up after COPY, on every path out
// of it and when the host aborts the line.
#include "shell/copy/copy_steps.h"
#include "shell/loop/word_compare.h"
#include "shell/paths/dos_calls.h"
#include "shell/paths/file_calls.h"
#include "termio/block_file.h"

namespace kesto {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;

}  // namespace

bool SamePath(const uint8_t* a, const uint8_t* b) { return SameText(a, b); }

DosError CloseDestination(ShellSession& s) {
    CopyState& c = s.state.copy;
    if (!c.destOpen) return DosError::None;
    if (c.dstDevice || c.destHandle == 0) {
        c.destOpen = false;
        return DosError::None;
    }
    // Every flag changes only after its DOS call is done: a caller who drops
    // in the middle leaves the abort hook the rest of the work.
    DosError error = DosError::None;
    if (c.dstAppendEof && !c.destCreated && !c.destEofWritten) {
        DosResult<uint16_t> put = WriteHandle(s, c.destHandle, &kCtrlZ, 1);
        error = put.Error() != DosError::None ? put.Error() : *put < 1 ? DosError::DiskFull : DosError::None;
        c.destEofWritten = true;
        if (error != DosError::None) c.destCreated = true;
    }
    if (c.destReplacement) {
        // A destination that is not complete never takes the place of the
        // file it was to replace.
        if (!c.destCreated) {
            error = CommitReplacement(s, c.destHandle, c.destPath);
            if (error == DosError::None) c.destHandle = 0;
        }
        if (c.destHandle != 0) DiscardReplacement(s, c.destHandle, c.destPath);
    } else {
        CloseFile(s, c.destHandle);
        if (c.destCreated) DeleteFile(s, c.destPath);
    }
    c.destHandle = 0;
    c.destOpen = false;
    c.destCreated = false;
    c.destReplacement = false;
    c.destEofWritten = false;
    return error;
}

void CopyCleanup(ShellSession& s) {
    CopyState& c = s.state.copy;
    CloseHeldHandle(s, c.sourceHandle);
    CloseDestination(s);
    s.state.shell.abortHook = nullptr;
    // Closing the printer is harmless when none is open, so it is always done.
    s.host.Printer(PrinterOp::Close, c.destDeviceCode, nullptr);
    c.printerOpen = false;
}

}  // namespace kesto
