// COPY source[/A|/B][+source[/A|/B]...] [destination[/A|/B|/P|/V]]: the
// command line, split by ParseCopyArguments, made into paths. The copying
// itself is in copy_sources.cpp.
#include <cstring>

#include "shell/copy/commands_copy.h"
#include "shell/copy/copy_arguments.h"
#include "shell/copy/copy_steps.h"
#include "shell/loop/arguments.h"
#include "shell/loop/messages.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

// The destination as a path; with none given, a "+" list's goes to its first
// source. False when refused (message shown).
bool ReadDestination(ShellSession& s, const CopyDestination& d, const uint8_t* firstSource, bool firstSourceWild) {
    CopyState& c = s.state.copy;
    if (d.given) {
        // The name is built before the switches are judged, so a bad name is reported ahead of a
        // bad switch.
        ArgumentPath built = BuildArgumentPath(s, ZeroTerminated(d.name).text, c.destSpec);
        if (built == ArgumentPath::Refused) return false;
        c.dstPattern = built == ArgumentPath::Wildcards;
    } else if (c.concatMode == ConcatMode::Plus) {
        // A+B alone appends B to A.
        path_text::Copy(c.destSpec, firstSource, TextLength(firstSource));
        // The wildcard flag must travel with the text: when the first source is *.TXT, the
        // destination is a pattern too and takes its name from the first match.
        c.dstPattern = firstSourceWild;
    } else {
        // Into the current directory under the source's own name.
        const uint8_t* here = s.state.paths.currentDir;
        size_t n = TextLength(here);
        if (n > kMaxPathLength) n = kMaxPathLength;
        path_text::Copy(c.destSpec, here, n);
        if (!AppendAllFiles(c.destSpec)) {
            PrintConst(s, msg::kInvalidParameter);
            return false;
        }
        c.dstPattern = true;
    }
    if (d.refused) {
        PrintConst(s, msg::kInvalidParameter);
        return false;
    }
    c.dstAppendEof = d.appendEof;
    if (d.paging) {
        c.text.paging = true;
        LoadPageLines(s);
    }
    if (!CheckDrive(s, c.destSpec[0])) return false;
    // A pattern is not probed. A plain name still has to be told apart as a directory, a device or
    // a file, which may not exist yet.
    if (c.dstPattern) return true;
    ProbeResult probe = ProbePath(s, c.destSpec);
    if (probe.IsDirectory()) {
        if (!AppendAllFiles(c.destSpec)) {
            PrintConst(s, msg::kInvalidParameter);
            return false;
        }
        // A directory now counts as a pattern, so each source keeps its own name in it and CmdCopy
        // does not combine the sources into one file.
        c.dstPattern = true;
    } else if (probe.kind == ProbeKind::Device || ParseDeviceName(c.destSpec).kind != DeviceKind::NotDevice) {
        c.dstDevice = true;
    }
    return true;
}

}  // namespace

// Sets spec only for the three outcomes Device, Missing and File; a refusal returns it as it was
// initialised.
SourceArgument ReadSourceSpec(ShellSession& s, const CopySource& source) {
    SourceArgument src;
    ArgumentPath built = BuildArgumentPath(s, ZeroTerminated(source.name).text, src.pattern);
    if (built == ArgumentPath::Refused) return src;
    src.wild = built == ArgumentPath::Wildcards;
    if (source.badSwitch) {
        PrintConst(s, msg::kInvalidParameter);
        return src;
    }
    src.ascii = source.mode == SourceMode::Ascii;
    // Without a switch and with /B alike, ascii is false. This flag keeps them apart, so that
    // joining or combining turns only the first into text.
    src.modeGiven = source.mode != SourceMode::Default;
    if (!CheckDrive(s, src.pattern[0])) return src;
    // Confinement first: what lies outside gets one answer, there or not.
    if (ParseDeviceName(src.pattern).kind == DeviceKind::NotDevice && !Confined(s, src.pattern)) return src;

    ProbeResult probe = ProbePath(s, src.pattern);
    // A device name counts even when the probe finds nothing, but one found as a file or directory
    // is treated as that.
    bool device = probe.kind == ProbeKind::Device ||
                  (probe.kind == ProbeKind::NotFound && ParseDeviceName(src.pattern).kind != DeviceKind::NotDevice);
    if (device) {
        src.device = true;
        // A device is read a line at a time, so always as text.
        if (src.modeGiven && !src.ascii) {
            PrintConst(s, msg::kBinaryDeviceRead);
            return src;
        }
        src.ascii = true;
        src.spec = SourceSpec::Device;
        return src;
    }
    // No message here, because the callers differ: CmdCopy reports a missing first source, while
    // later ones in a "+" list are passed over.
    if (probe.kind == ProbeKind::NotFound) {
        src.spec = SourceSpec::Missing;
        return src;
    }
    if (probe.IsDirectory() && !src.wild) {
        if (!AppendAllFiles(src.pattern)) {
            PrintConst(s, msg::kInvalidParameter);
            return src;
        }
        src.wild = true;
    }
    src.spec = SourceSpec::File;
    return src;
}

// Prints nothing, so the reason must have been shown before. The cleanup releases source,
// destination and printer and clears the abort hook.
Next StopCopy(ShellSession& s) {
    CopyCleanup(s);
    return Next::ContinueQuietly;
}

Next RefuseCopy(ShellSession& s, const char* message) {
    PrintConst(s, message);
    return StopCopy(s);
}

Next CmdCopy(ShellSession& s) {
    CopyState& c = s.state.copy;
    // Clears the handles, flags and count of the previous COPY, so that a cleanup on an early exit
    // does not act on old values.
    std::memset(&c, 0, sizeof c);
    // On the line's stack: the words are views into parseCopy, which stays
    // as it is while the command runs.
    const CopyArguments args = ParseCopyArguments(ArgumentsOf(s));
    switch (args.error) {
        case CopyLineError::NoArguments: PrintConst(s, msg::kInvalidParameterCount); return Next::Continue;
        case CopyLineError::BadStart: PrintConst(s, msg::kInvalidParameter); return Next::ContinueQuietly;
        // A broken list waits until the first source has been read, so that a refused or missing
        // first source is reported instead. At least one source is present in this case.
        case CopyLineError::BrokenList:
        case CopyLineError::None: break;
    }

    SourceArgument first = ReadSourceSpec(s, args.sources[0]);
    switch (first.spec) {
        case SourceSpec::Stopped: return StopCopy(s);
        case SourceSpec::Missing:
            PrintConst(s, msg::kFileNotFoundDash);
            PrintData(s, first.pattern);
            PrintNewLine(s);
            return StopCopy(s);
        case SourceSpec::File:
        case SourceSpec::Device: break;
    }

    if (args.Joined()) {
        c.concatMode = ConcatMode::Plus;
        // In X+Y a first source without a switch is read as text; X/B+Y keeps it binary.
        if (!first.modeGiven) first.ascii = true;
    }
    if (args.error == CopyLineError::BrokenList) return RefuseCopy(s, msg::kInvalidParameter);
    if (!ReadDestination(s, args.destination, first.pattern, first.wild)) return StopCopy(s);

    // Several files into one plain name, as in COPY *.TXT ALL.DOC, become one combined file. This
    // can be decided only after ReadDestination: had ALL.DOC been a directory, dstPattern would be
    // set and each file copied separately.
    if (c.concatMode == ConcatMode::None && !c.dstPattern && first.wild) {
        c.concatMode = ConcatMode::Combine;
        if (!first.modeGiven) first.ascii = true;
    }
    // Set before CopySources opens the first file, so that an aborted line still closes what is
    // open.
    s.state.shell.abortHook = &CopyCleanup;
    return CopySources(s, args, first);
}

}  // namespace kesto
