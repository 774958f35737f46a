// Moving one source of COPY to its destination, chunk by chunk: from a file
// or from the caller's typed lines (CON), to a file, the screen or a printer.
#include <cstring>

#include "shell/copy/copy_steps.h"
#include "shell/loop/messages.h"
#include "shell/paths/file_calls.h"
#include "shell/paths/paths.h"
#include "termio/dos_error_text.h"
#include "termio/keys.h"
#include "termio/line_input.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
// What one call of DOS's own copy moves: 1 MiB, in 4 KiB blocks.
constexpr uint16_t kCopyBlocks = 256;

bool Break(ShellSession& s) {
    PrintConst(s, msg::kBreak);
    s.state.shell.breakSeen = true;
    return false;
}

// ESC or ^C typed during a copy between files stops it; other keys typed
// meanwhile are dropped.
bool StopKeyTyped(ShellSession& s) {
    std::optional<uint8_t> waiting = s.host.PeekKey();
    if (!waiting) return false;
    uint8_t key = CharacterOf(s.host.ReadKey());
    return key == keys::kEsc || key == keys::kCtrlC;
}

// Up to length bytes of the caller's typing: one line read when nothing is
// left over, CR LF added, and nothing after a ^Z. Nothing when the caller
// broke off with ^C.
std::optional<uint16_t> ReadConsole(ShellSession& s, uint8_t* buffer, uint16_t length) {
    CopyState& c = s.state.copy;
    if (c.consoleRestPos >= c.consoleRestLength) {
        // The typing is echoed even under ECHO OFF.
        std::optional<uint8_t> typed = InputCommandLine(s, Echo::On);
        if (!typed) return std::nullopt;
        std::memcpy(c.consoleRest, s.input.lineBuffer, *typed);
        c.consoleRest[*typed] = '\r';
        c.consoleRest[*typed + 1] = '\n';
        c.consoleRestLength = static_cast<uint8_t>(*typed + 2);
        c.consoleRestPos = 0;
    }
    uint16_t n = 0;
    while (n < length && c.consoleRestPos < c.consoleRestLength) {
        uint8_t byte = c.consoleRest[c.consoleRestPos++];
        buffer[n++] = byte;
        if (byte == kCtrlZ) break;
    }
    return n;
}

// Writes a chunk to the destination file; false after the error report.
bool WriteChunk(ShellSession& s, const uint8_t* data, uint16_t length) {
    CopyState& c = s.state.copy;
    DosResult<uint16_t> put = WriteHandle(s, c.destHandle, data, length);
    if (put.Error() != DosError::None) {
        ShowDosErrorAndWait(s, put.Error(), c.destPath);
        return false;
    }
    if (*put < length) {
        ShowDosErrorAndWait(s, DosError::DiskFull, c.destPath);
        return false;
    }
    return true;
}

// A plain one-to-one binary copy keeps the source's date and time.
void KeepDate(ShellSession& s, const SourceArgument& source) {
    CopyState& c = s.state.copy;
    bool plain = c.concatMode == ConcatMode::None && !source.ascii && !c.dstAppendEof && !source.device && !c.dstDevice;
    if (!plain) return;
    if (DosResult<FileStamp> stamp = GetFileStamp(s, c.sourceHandle)) SetFileStamp(s, c.destHandle, *stamp);
}

enum class Moved : uint8_t { Done, Stopped, NotOffered };

// A binary copy between files is made by DOS itself, a megabyte per call,
// with the same checks for ESC and ^C between calls as the chunks below.
Moved CopyInsideDos(ShellSession& s, const uint8_t* path) {
    CopyState& c = s.state.copy;
    for (bool first = true;; first = false) {
        if (StopKeyTyped(s)) {
            Break(s);
            return Moved::Stopped;
        }
        s.host.Yield();
        DosResult<HandleCopy> moved = CopyBetweenHandles(s, c.sourceHandle, c.destHandle, kCopyBlocks);
        if (first && moved.Error() == DosError::InvalidFunction) return Moved::NotOffered;
        if (moved.Error() == DosError::DiskFull) {
            ShowDosErrorAndWait(s, DosError::DiskFull, c.destPath);
            return Moved::Stopped;
        }
        if (!moved.Ok()) {
            ShowDosErrorAndWait(s, moved.Error(), path);
            return Moved::Stopped;
        }
        if (moved->ended || moved->bytes == 0) return Moved::Done;
    }
}

}  // namespace

bool TransferSource(ShellSession& s, const SourceArgument& source, const uint8_t* path) {
    CopyState& c = s.state.copy;
    TextMode mode = source.ascii ? TextMode::Ascii : TextMode::Binary;
    bool betweenFiles = !source.device && !c.dstDevice;
    if (betweenFiles && mode == TextMode::Binary) {
        switch (CopyInsideDos(s, path)) {
            case Moved::Done: KeepDate(s, source); return true;
            case Moved::Stopped: return false;
            case Moved::NotOffered: break;
        }
    }
    uint8_t fileChunk[kFileChunkSize];
    uint8_t* buffer = betweenFiles ? fileChunk : c.buffer;
    uint16_t chunk = betweenFiles ? kFileChunkSize : kDeviceChunkSize;
    for (;;) {
        if (betweenFiles && StopKeyTyped(s)) return Break(s);
        s.host.Yield();
        uint16_t got = 0;
        if (source.device) {
            std::optional<uint16_t> typed = ReadConsole(s, buffer, chunk);
            if (!typed) return Break(s);
            got = *typed;
        } else {
            DosResult<uint16_t> read = ReadHandle(s, c.sourceHandle, buffer, chunk);
            if (read.Error() != DosError::None) {
                ShowDosErrorAndWait(s, read.Error(), path);
                return false;
            }
            got = *read;
        }
        if (got == 0) break;

        if (c.dstDevice) {
            TextResult result = c.destDeviceCode == kConsoleDevice ? TypeText(s, buffer, got, mode)
                                                                   : PrintToPrinter(s, buffer, got, mode);
            if (result == TextResult::Aborted) return Break(s);
            if (result == TextResult::EndOfText) break;
            continue;
        }

        uint16_t length = got;
        bool ended = false;
        if (mode == TextMode::Ascii) {
            if (const void* z = std::memchr(buffer, kCtrlZ, got)) {
                length = static_cast<uint16_t>(static_cast<const uint8_t*>(z) - buffer);
                ended = true;
            }
        }
        if (length > 0 && !WriteChunk(s, buffer, length)) return false;
        // DOS reads less than asked only at the end of a file.
        if (ended || (!source.device && got < chunk)) break;
    }
    KeepDate(s, source);
    return true;
}

bool CopyRawSource(ShellSession& s, const uint8_t* path) {
    CopyState& c = s.state.copy;
    uint8_t fileChunk[kFileChunkSize];
    for (;;) {
        if (StopKeyTyped(s)) return Break(s);
        s.host.Yield();
        DosResult<uint16_t> read = ReadHandle(s, c.sourceHandle, fileChunk, kFileChunkSize);
        if (read.Error() != DosError::None) {
            ShowDosErrorAndWait(s, read.Error(), path);
            return false;
        }
        if (*read == 0) return true;
        if (!WriteChunk(s, fileChunk, *read)) return false;
        if (*read < kFileChunkSize) return true;
    }
}

}  // namespace kesto
