// COPY's sources, one after the other: a file, each match of a pattern, each
// source of a "+" list, or the caller's typing (CON), each to its own
// destination or all into one.
#include "shell/copy/copy_steps.h"
#include "shell/loop/file_count.h"
#include "shell/loop/messages.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/file_calls.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "shell/paths/paths_text.h"
#include "termio/block_file.h"
#include "termio/dos_error_text.h"
#include "termio/format.h"
#include "termio/host_text.h"
#include "termio/output.h"

#include <cstring>

namespace kesto {

namespace {

Next NotFound(ShellSession& s, const uint8_t* path) {
    PrintConst(s, msg::kFileNotFoundDash);
    PrintData(s, path);
    PrintNewLine(s);
    return StopCopy(s);
}

Next Break(ShellSession& s) {
    PrintConst(s, msg::kBreak);
    s.state.shell.breakSeen = true;
    return StopCopy(s);
}

// Cleanup first, so the destination is gone before the report waits.
Next ReportError(ShellSession& s, DosError error, const uint8_t* path) {
    CopyCleanup(s);
    ShowDosErrorAndWait(s, error, path);
    return Next::Continue;
}

// Whether the destination file, open across sources or about to be, is this
// source file: it is then not read while it is being written.
bool SourceIsDestination(ShellSession& s, const uint8_t* path) {
    const CopyState& c = s.state.copy;
    if (c.concatMode == ConcatMode::None) return false;
    if (c.destOpen) return !c.dstDevice && SamePath(path, c.destPath);
    // The first file of a "+" list opens the destination and, when it is the
    // destination, is appended to.
    return c.concatMode == ConcatMode::Combine && !c.dstPattern && SamePath(path, c.destSpec);
}

// Whether the open source file is the file the destination replaces, by
// the files' identity: the same file under another name or through a link.
bool SourceIsReplaced(ShellSession& s) {
    const CopyState& c = s.state.copy;
    if (!c.destReplacement || c.destHandle == 0 || c.sourceHandle == 0) return false;
    DosResult<bool> same = ReplacesFile(s, c.destHandle, c.sourceHandle);
    return same.Ok() && *same;
}

// The source is the destination and is passed over, with a line saying so.
std::optional<Next> Skipped(ShellSession& s, const uint8_t* path) {
    PrintConst(s, msg::kSkippedDestination);
    PrintData(s, path);
    if (CountShownLine(s) == TextResult::Aborted) return Break(s);
    return std::nullopt;
}

// Opens a device destination; false when refused (message shown).
bool OpenDevice(ShellSession& s) {
    CopyState& c = s.state.copy;
    DeviceName device = ParseDeviceName(c.destSpec);
    if (device.kind != DeviceKind::Permitted) {
        PrintConst(s, msg::kDeviceIllegalOnline);
        return false;
    }
    c.destDeviceCode = device.code;
    if (device.code != kConsoleDevice) {
        if (!s.host.Printer(PrinterOp::Open, device.code, nullptr)) {
            PrintConst(s, msg::kPrinterNotAvailable);
            return false;
        }
        c.printerOpen = true;
    }
    c.destOpen = true;
    return true;
}

// Opens the destination file for the source file at path. A Next when the
// command ends.
std::optional<Next> OpenDestinationFile(ShellSession& s, const uint8_t* path, bool& appendToFirst) {
    CopyState& c = s.state.copy;
    if (!MergeWildcardName(path, c.destSpec, c.destPath)) return RefuseCopy(s, msg::kInvalidParameter);
    bool same = SamePath(c.destPath, path);
    if (c.concatMode == ConcatMode::None && same) return RefuseCopy(s, msg::kCopyOntoItself);
    appendToFirst = c.concatMode == ConcatMode::Plus && same;
    if (!Confined(s, c.destPath)) return StopCopy(s);

    // The destination is written beside the file it replaces and put in its
    // place only when complete, so a COPY that stops never costs the old
    // contents.
    DosResult<uint16_t> opened = CreateReplacement(s, c.destPath);
    c.destReplacement = true;
    if (opened.Error() == DosError::InvalidFunction) {
        c.destReplacement = false;
        opened = CreateFile(s, c.destPath);
    }
    if (!opened.Ok()) return ReportError(s, opened.Error(), c.destPath);
    c.destHandle = *opened;
    c.destOpen = true;
    c.destCreated = true;
    if (!same && SourceIsReplaced(s)) {
        if (c.concatMode == ConcatMode::None) return RefuseCopy(s, msg::kCopyOntoItself);
        appendToFirst = c.concatMode == ConcatMode::Plus;
    }
    // The first source's bytes go into the destination that replaces it,
    // so that the following sources are appended to them.
    if (appendToFirst && !CopyRawSource(s, path)) return StopCopy(s);
    return std::nullopt;
}

// One source file (or CON) to its destination; match is the search record
// of the file when the source is a pattern. A Next when the command ends.
std::optional<Next> CopyOneSource(ShellSession& s, const SourceArgument& source, const uint8_t* match) {
    CopyState& c = s.state.copy;
    PathBuffer path;
    if (source.device) {
        DeviceName device = ParseDeviceName(source.pattern);
        if (device.kind != DeviceKind::Permitted || device.code != kConsoleDevice) {
            return RefuseCopy(s, msg::kDeviceIllegalInput);
        }
        path_text::Copy(path, source.pattern, TextLength(source.pattern));
    } else {
        if (source.wild) {
            std::memcpy(s.state.paths.searchRecord, match, kSearchRecordSize);
            if (!ReplaceLastName(source.pattern, FoundName(s), path)) return NotFound(s, source.pattern);
        } else {
            path_text::Copy(path, source.pattern, TextLength(source.pattern));
        }
        if (SourceIsDestination(s, path)) return Skipped(s, path);
        if (!Confined(s, path)) return StopCopy(s);
        DosResult<uint16_t> opened = OpenForReading(s, path);
        if (!opened.Ok()) return NotFound(s, path);
        c.sourceHandle = *opened;
        // A concatenation never reads what it writes.
        if (c.concatMode != ConcatMode::None && c.destOpen && SourceIsReplaced(s)) {
            CloseHeldHandle(s, c.sourceHandle);
            return Skipped(s, path);
        }
    }

    if (c.concatMode != ConcatMode::None || source.wild) {
        const uint8_t* shown = source.device ? path + LastComponent(path).offset : path;
        PrintData(s, shown);
        if (CountShownLine(s) == TextResult::Aborted) return Break(s);
    }
    ++c.copyCount;

    bool appendToFirst = false;
    if (!c.destOpen) {
        if (c.dstDevice) {
            if (!OpenDevice(s)) return StopCopy(s);
        } else if (std::optional<Next> end = OpenDestinationFile(s, path, appendToFirst)) {
            return end;
        }
    }
    if (!appendToFirst && !TransferSource(s, source, path)) return StopCopy(s);

    CloseHeldHandle(s, c.sourceHandle);
    if (c.concatMode == ConcatMode::None) {
        c.destCreated = false;
        if (DosError error = CloseDestination(s); error != DosError::None) return ReportError(s, error, c.destPath);
    }
    return std::nullopt;
}

// Every match of a source argument, or the one file.
std::optional<Next> CopySpecification(ShellSession& s, const SourceArgument& source) {
    if (!source.wild) return CopyOneSource(s, source, nullptr);
    // Files only, read-only ones included.
    if (FindFirst(s, source.pattern, 0) != DosError::None) return NotFound(s, source.pattern);
    // The search goes on from its record, which the copy in between reuses.
    uint8_t match[kSearchRecordSize];
    for (;;) {
        std::memcpy(match, s.state.paths.searchRecord, kSearchRecordSize);
        if (std::optional<Next> end = CopyOneSource(s, source, match)) return end;
        std::memcpy(s.state.paths.searchRecord, match, kSearchRecordSize);
        if (FindNext(s) != DosError::None) return std::nullopt;
    }
}

// The next source of a "+" list; missing ones are skipped silently. Stopped
// or Missing when there is none to copy.
SourceArgument NextPlusSource(ShellSession& s, const CopyArguments& args, uint16_t& index) {
    while (index + 1 < args.sourceCount) {
        ++index;
        SourceArgument source = ReadSourceSpec(s, args.sources[index]);
        if (source.spec == SourceSpec::Stopped) return source;
        if (!source.modeGiven) source.ascii = true;
        if (source.spec != SourceSpec::Missing) return source;
    }
    SourceArgument none;
    none.spec = SourceSpec::Missing;
    return none;
}

Next Finish(ShellSession& s) {
    CopyState& c = s.state.copy;
    c.destCreated = false;
    CloseHeldHandle(s, c.sourceHandle);
    if (DosError error = CloseDestination(s); error != DosError::None) return ReportError(s, error, c.destPath);
    CopyCleanup(s);
    PrintFileCount(s, c.copyCount, msg::kFilesCopied);
    return Next::Continue;
}

}  // namespace

Next CopySources(ShellSession& s, const CopyArguments& args, const SourceArgument& first) {
    CopyState& c = s.state.copy;
    uint16_t index = 0;
    SourceArgument source = first;
    for (;;) {
        if (std::optional<Next> end = CopySpecification(s, source)) return *end;
        if (c.concatMode != ConcatMode::Plus) break;
        source = NextPlusSource(s, args, index);
        if (source.spec == SourceSpec::Stopped) return StopCopy(s);
        if (source.spec == SourceSpec::Missing) break;
    }
    return Finish(s);
}

}  // namespace kesto
