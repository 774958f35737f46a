// FIND name [/P] [/W]: walks the drive from its root, depth first, with one
// frame per directory level, and lists each directory's matches in DIR's
// line format. The walk enters only plain subdirectories (never a link),
// each directory at most once. Callers below level 15 walk from their home
// directory instead (at level 5 the home alone), and see only matches in
// directories they may use.
#include <cstring>

#include "shell/commands/dir_entry_line.h"
#include "shell/copy/type_text.h"
#include "shell/find/cmd_find.h"
#include "shell/find/find_arguments.h"
#include "shell/loop/arguments.h"
#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kSearchAttributes = kAttrHidden | kAttrSystem | kAttrDirectory;
constexpr uint8_t kScanCallsPerYield = 5;
constexpr size_t kWideEntries = 5;
constexpr size_t kWideColumn = 16;
constexpr uint8_t kAllFiles[] = "????????.???";

Next Syntax(ShellSession& s) {
    PrintConst(s, msg::kSyntaxError);
    return Next::Continue;
}

// dir plus a backslash (none after a root) plus name; false when it would
// not fit a path buffer.
bool Join(const uint8_t* dir, const uint8_t* name, PathBuffer& out) {
    size_t d = TextLength(dir);
    size_t n = TextLength(name);
    bool root = path_text::IsRoot(dir);
    if (d + (root ? 0 : 1) + n > kMaxPathLength) return false;
    std::memcpy(out, dir, d);
    if (!root) out[d++] = path_text::kBackslash;
    path_text::Copy(out + d, name, n);
    return true;
}

// Every step of the walk says whether it goes on; false: the caller's ^C
// ended it.
using Going = bool;

// Pause mode: a full page waits for a key.
Going PageCheck(ShellSession& s) {
    FindState& f = s.state.find;
    if (!f.pause) return true;
    if (++f.pageLines < PageLength(s)) return true;
    f.pageLines = 0;
    PrintConst(s, msg::kMore);
    EndHookedOutput(s);
    if (GetKey(s) == keys::kCtrlC) return false;
    InstallOutputHook(s, CtrlCHook);
    PrintNewLine(s);
    return true;
}

Going ShowWideLine(ShellSession& s) {
    FindState& f = s.state.find;
    f.wideLine[f.wideCount * kWideColumn] = 0;
    f.wideCount = 0;
    PrintConst(s, msg::kWideIndent);
    PrintData(s, f.wideLine);
    return PageCheck(s);
}

Going ShowEntry(ShellSession& s) {
    FindState& f = s.state.find;
    DirEntryLine(s, f.entryLine);
    if (!f.wide) {
        PrintConst(s, msg::kEntryIndent);
        PrintData(s, f.entryLine);
        return PageCheck(s);
    }
    uint8_t* at = f.wideLine + f.wideCount * kWideColumn;
    for (size_t i = 0; i < kWideColumn; ++i) at[i] = i < kDirEntryNameWidth ? f.entryLine[i] : ' ';
    if (++f.wideCount < kWideEntries) return true;
    return ShowWideLine(s);
}

// The matches of the pattern in one directory, headed by its path.
Going ListMatches(ShellSession& s, const uint8_t* dir, const uint8_t* pattern) {
    FindState& f = s.state.find;
    if (!Join(dir, pattern, f.searchPath)) return true;
    InstallOutputHook(s, CtrlCHook);
    bool headed = false;
    for (DosError error = FindFirst(s, f.searchPath, kSearchAttributes); error == DosError::None; error = FindNext(s)) {
        // A match counts only where a file of this directory may be used.
        PathBuffer match;
        if (!Join(dir, FoundName(s), match) || !CheckConfinement(s, match)) continue;
        if (!headed) {
            headed = true;
            PrintNewLine(s);
            if (!PageCheck(s)) return false;
            PrintData(s, dir);
            if (!PageCheck(s)) return false;
        }
        if (!ShowEntry(s)) return false;
    }
    if (f.wideCount != 0 && !ShowWideLine(s)) return false;
    EndHookedOutput(s);
    return true;
}

// Gives the other lines a turn before every fifth directory search; a ^C
// waiting then ends the walk, any other key is dropped.
Going BeforeScanCall(ShellSession& s) {
    FindState& f = s.state.find;
    if (++f.scanCalls < kScanCallsPerYield) return true;
    f.scanCalls = 0;
    s.host.Yield();
    if (!s.host.PeekKey()) return true;
    return CharacterOf(s.host.ReadKey()) != keys::kCtrlC;
}

bool IsDotEntry(const uint8_t* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

enum class Scan : uint8_t { Entered, Done, Stopped };

// The next subdirectory of the top frame's scan, entered at once.
Scan EnterNextSubdirectory(ShellSession& s, const uint8_t* pattern) {
    FindState& f = s.state.find;
    DirFrame& top = f.frames[f.depth - 1];
    for (;;) {
        if (!BeforeScanCall(s)) return Scan::Stopped;
        DosError error;
        if (!top.scanStarted) {
            top.scanStarted = true;
            if (!Join(top.path, kAllFiles, f.searchPath)) return Scan::Done;
            error = FindSubdirectories(s, f.searchPath, f.depth == 1 ? WalkStep::Start : WalkStep::Continue);
        } else {
            std::memcpy(s.state.paths.searchRecord, top.record, kSearchRecordSize);
            error = FindNext(s);
        }
        if (error != DosError::None) return Scan::Done;
        std::memcpy(top.record, s.state.paths.searchRecord, kSearchRecordSize);
        const uint8_t* name = FoundName(s);
        if ((FoundAttributes(s) & kAttrDirectory) == 0 || IsDotEntry(name)) continue;
        if (f.depth >= f.maxDepth) continue;
        DirFrame& child = f.frames[f.depth];
        if (!Join(top.path, name, child.path)) continue;
        child.scanStarted = false;
        ++f.depth;
        return ListMatches(s, child.path, pattern) ? Scan::Entered : Scan::Stopped;
    }
}

// Where the walk starts and how deep it goes: the drive's root for callers
// who may go anywhere, else the home directory (the home alone at level 5).
// False when the caller may see nothing of the drive.
bool WalkStart(ShellSession& s, uint8_t drive, DirFrame& start) {
    FindState& f = s.state.find;
    const PathState& p = s.state.paths;
    f.maxDepth = kMaxFindDepth;
    if (p.accessLevel > kLevelBelowHome) {
        const uint8_t rootPath[] = {drive, ':', path_text::kBackslash, 0};
        path_text::Copy(start.path, rootPath, 3);
        return true;
    }
    if (p.homeDir[0] != drive) return false;
    path_text::Copy(start.path, p.homeDir, TextLength(p.homeDir));
    if (p.accessLevel == kLevelHomeOnly) f.maxDepth = 1;
    return true;
}

Going Walk(ShellSession& s, uint8_t drive, const uint8_t* pattern) {
    FindState& f = s.state.find;
    DirFrame& root = f.frames[0];
    PrintConst(s, msg::kSearching);
    if (!WalkStart(s, drive, root)) return true;
    root.scanStarted = false;
    f.depth = 1;
    if (!ListMatches(s, root.path, pattern)) return false;
    while (f.depth > 0) {
        switch (EnterNextSubdirectory(s, pattern)) {
            case Scan::Entered: break;
            case Scan::Done: --f.depth; break;
            case Scan::Stopped: return false;
        }
    }
    return true;
}

Next Break(ShellSession& s) {
    s.state.find.depth = 0;
    EndHookedOutput(s);
    PrintConst(s, msg::kBreak);
    s.state.shell.breakSeen = true;
    return Next::ContinueQuietly;
}

}  // namespace

Next CmdFind(ShellSession& s) {
    FindState& f = s.state.find;
    f.pause = false;
    f.wide = false;
    f.pageLines = 0;
    f.scanCalls = 0;
    f.wideCount = 0;
    f.depth = 0;
    const FindArguments args = ParseFindArguments(ArgumentsOf(s));
    if (!args.ok) return Syntax(s);
    f.pause = args.pause;
    f.wide = args.wide;
    for (size_t i = 0; i < args.name.size(); ++i) f.findName[i] = AsciiUpper(static_cast<uint8_t>(args.name[i]));
    f.findName[args.name.size()] = 0;

    bool hasDrive = f.findName[1] == ':';
    const uint8_t* pattern = hasDrive ? f.findName + 2 : f.findName;
    if (ParseDeviceName(f.findName).kind != DeviceKind::NotDevice ||
        ParseDeviceName(pattern).kind != DeviceKind::NotDevice) {
        PrintConst(s, msg::kDeviceNamesInvalid);
        return Next::Continue;
    }
    if (*pattern == 0) return Syntax(s);
    uint8_t drive = hasDrive ? f.findName[0] : CurrentDrive(s);
    if (!CheckDrive(s, drive)) return Next::ContinueQuietly;

    try {
        if (!Walk(s, drive, pattern)) return Break(s);
    } catch (const OutputInterrupted&) {
        // A ^C typed while a directory's matches were shown.
        return Break(s);
    }
    return Next::Continue;
}

}  // namespace kesto
