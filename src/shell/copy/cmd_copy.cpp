// COPY source[/A|/B][+source[/A|/B]...] [destination[/A|/B|/P|/V]]: reading
// the command line. The copying itself is in copy_sources.cpp.
#include <cstring>

#include "shell/paths/argument_paths.h"
#include "shell/loop/arguments.h"
#include "shell/copy/commands_copy.h"
#include "shell/copy/copy_steps.h"
#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

Next Refuse(ShellSession& s, const char* message) {
    PrintConst(s, message);
    return StopCopy(s);
}

// A switch word must be one letter; its upper case, or 0.
uint8_t SwitchLetter(const uint8_t* word) {
    if (word[0] == 0 || word[1] != 0) return 0;
    return AsciiUpper(word[0]);
}

// Makes a found directory (or a root) a pattern of all its files.
bool AllFilesOf(PathBuffer& path) { return AppendAllFiles(path); }

// The destination and its switches. False when refused (message shown).
bool ReadDestination(ShellSession& s) {
    ShellState& sh = s.state.shell;
    CopyState& c = s.state.copy;
    if (sh.argDelimiter == ' ') {
        c.text.paging = 0;
        NextArgument(s);
        std::optional<bool> wildcards = BuildArgumentPath(s, sh.argText, c.destSpec);
        if (!wildcards) return false;
        c.dstPattern = *wildcards ? 1 : 0;
    } else if (c.concatMode == ConcatMode::Plus) {
        // A+B alone appends B to A.
        path_text::Copy(c.destSpec, c.firstSource, TextLength(c.firstSource));
        c.dstPattern = c.firstSourceWild;
    } else {
        // Into the current directory under the source's own name.
        const uint8_t* here = s.state.paths.currentDir;
        size_t n = TextLength(here);
        if (n > kMaxPathLength) n = kMaxPathLength;
        path_text::Copy(c.destSpec, here, n);
        if (!AllFilesOf(c.destSpec)) {
            PrintConst(s, msg::kInvalidParameter);
            return false;
        }
        c.dstPattern = 1;
    }
    while (sh.argDelimiter == '/') {
        NextArgument(s);
        switch (SwitchLetter(sh.argText)) {
            case 'A': c.dstAppendEof = 1; break;
            case 'B': c.dstAppendEof = 0; break;
            case 'P':
                c.text.paging = 1;
                LoadPageLines(s);
                break;
            case 'V': break;
            default: PrintConst(s, msg::kInvalidParameter); return false;
        }
    }
    if (sh.argDelimiter != 0) {
        PrintConst(s, msg::kInvalidParameter);
        return false;
    }
    if (!CheckDrive(s, c.destSpec[0])) return false;
    if (c.dstPattern != 0) return true;
    ProbeResult probe = ProbePath(s, c.destSpec);
    if (probe.IsDirectory()) {
        if (!AllFilesOf(c.destSpec)) {
            PrintConst(s, msg::kInvalidParameter);
            return false;
        }
        c.dstPattern = 1;
    } else if (probe.kind == ProbeKind::Device || ParseDeviceName(c.destSpec).kind != DeviceKind::NotDevice) {
        c.dstDevice = 1;
    }
    return true;
}

}  // namespace

SourceSpec ReadSourceSpec(ShellSession& s) {
    ShellState& sh = s.state.shell;
    CopyState& c = s.state.copy;
    c.srcAscii = 0;
    c.srcModeGiven = 0;
    c.srcWild = 0;
    c.srcDevice = 0;
    NextArgument(s);
    std::optional<bool> wildcards = BuildArgumentPath(s, sh.argText, c.sourcePattern);
    if (!wildcards) return SourceSpec::Stopped;
    c.srcWild = *wildcards ? 1 : 0;
    while (sh.argDelimiter == '/') {
        NextArgument(s);
        uint8_t letter = SwitchLetter(sh.argText);
        if (letter == 'A') {
            c.srcAscii = 1;
        } else if (letter == 'B' || letter == 'V') {
            c.srcAscii = 0;
        } else {
            PrintConst(s, msg::kInvalidParameter);
            return SourceSpec::Stopped;
        }
        c.srcModeGiven = 1;
    }
    if (!CheckDrive(s, c.sourcePattern[0])) return SourceSpec::Stopped;

    ProbeResult probe = ProbePath(s, c.sourcePattern);
    bool device = probe.kind == ProbeKind::Device ||
                  (probe.kind == ProbeKind::NotFound && ParseDeviceName(c.sourcePattern).kind != DeviceKind::NotDevice);
    if (device) {
        c.srcDevice = 1;
        // A device is read a line at a time, so always as text.
        if (c.srcModeGiven != 0 && c.srcAscii == 0) {
            PrintConst(s, msg::kBinaryDeviceRead);
            return SourceSpec::Stopped;
        }
        c.srcAscii = 1;
        return SourceSpec::Device;
    }
    if (probe.kind == ProbeKind::NotFound) return SourceSpec::Missing;
    if (probe.IsDirectory() && c.srcWild == 0) {
        if (!AllFilesOf(c.sourcePattern)) {
            PrintConst(s, msg::kInvalidParameter);
            return SourceSpec::Stopped;
        }
        c.srcWild = 1;
    }
    return SourceSpec::File;
}

Next StopCopy(ShellSession& s) {
    CopyCleanup(s);
    return Next::ContinueQuietly;
}

Next CmdCopy(ShellSession& s) {
    ShellState& sh = s.state.shell;
    CopyState& c = s.state.copy;
    std::memset(&c, 0, sizeof c);
    if (sh.argDelimiter == 0) {
        PrintConst(s, msg::kInvalidParameterCount);
        return Next::Continue;
    }
    if (sh.argDelimiter != ' ') {
        PrintConst(s, msg::kInvalidParameter);
        return Next::ContinueQuietly;
    }

    switch (ReadSourceSpec(s)) {
        case SourceSpec::Stopped: return StopCopy(s);
        case SourceSpec::Missing:
            PrintConst(s, msg::kFileNotFoundDash);
            PrintData(s, c.sourcePattern);
            PrintNewLine(s);
            return StopCopy(s);
        case SourceSpec::File:
        case SourceSpec::Device: break;
    }
    path_text::Copy(c.firstSource, c.sourcePattern, TextLength(c.sourcePattern));
    c.firstSourceWild = c.srcWild;

    if (sh.argDelimiter == '+') {
        c.concatMode = ConcatMode::Plus;
        c.nextSourcePos = sh.argPos;
        if (c.srcModeGiven == 0) c.srcAscii = 1;
        while (sh.argDelimiter == '+' || sh.argDelimiter == '/') NextArgument(s);
    }
    if (sh.argDelimiter != ' ' && sh.argDelimiter != 0) return Refuse(s, msg::kInvalidParameter);
    if (!ReadDestination(s)) return StopCopy(s);

    if (c.concatMode == ConcatMode::None && c.dstPattern == 0 && c.srcWild != 0) {
        c.concatMode = ConcatMode::Combine;
        if (c.srcModeGiven == 0) c.srcAscii = 1;
    }
    s.state.shell.abortHook = &CopyCleanup;
    return CopySources(s);
}

}  // namespace kesto
