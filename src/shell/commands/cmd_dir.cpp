// DIR [path] [/W] [/P]: the entries of a directory, or one file, with the
// volume label, the count and the free space. ^C while it prints ends it.
// The command line is split by ParseDirArguments (dir_arguments.h).
#include <cstring>

#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/commands/dir_arguments.h"
#include "shell/commands/dir_entry_line.h"
#include "shell/paths/dos_calls.h"
#include "shell/loop/messages.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/host_text.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kHeaderLines = 3;
constexpr uint8_t kLinesPerPage = 23;
constexpr size_t kWideEntries = 5;
constexpr size_t kWideColumn = 16;
constexpr DosError kSearchDriveNotReady = DosError::UnknownCommand;  // error 22

struct Listing {
    bool wide = false;
    bool pause = false;
    bool singleEntry = false;
    uint16_t count = 0;
};

// The label's name part, blank-padded to 8 when an extension follows, then
// the extension, without the period.
void ShowVolumeLabel(ShellSession& s, uint8_t drive) {
    PathBuffer pattern;
    const uint8_t kRootAll[] = "?:\\????????.???";
    std::memcpy(pattern, kRootAll, sizeof kRootAll);
    pattern[0] = drive;
    PrintConst(s, text::kVolumeInDrive);
    PrintChar(s, drive);
    if (FindFirst(s, pattern, kAttrVolumeLabel) != DosError::None ||
        (FoundAttributes(s) & kAttrVolumeLabel) == 0) {
        PrintConst(s, text::kVolumeNoLabel);
        return;
    }
    const uint8_t* name = FoundName(s);
    uint8_t* label = s.state.shell.listingLine;
    size_t n = 0;
    size_t i = 0;
    for (; name[i] != 0 && name[i] != '.' && n < 8; ++i) label[n++] = name[i];
    while (name[i] != 0 && name[i] != '.') ++i;
    if (name[i] == '.') {
        while (n < 8) label[n++] = ' ';
        for (++i; name[i] != 0 && n < 11; ++i) label[n++] = name[i];
    }
    label[n] = 0;
    PrintConst(s, text::kVolumeIs);
    PrintData(s, label);
}

void ShowHeader(ShellSession& s, const uint8_t* path) {
    ShowVolumeLabel(s, path[0]);
    PrintConst(s, text::kDirectoryOf);
    PathBuffer dir;
    size_t cut = LastComponent(path).offset - 1;  // the last backslash
    if (cut < 3) cut = 3;                         // a root keeps its backslash
    path_text::Copy(dir, path, cut);
    PrintData(s, dir);
    PrintNewLine(s);
}

// After a shown line in pause mode: every full page waits for a key. False
// when ^C ended the listing.
bool PauseAfterLine(ShellSession& s, const Listing& listing) {
    ShellState& sh = s.state.shell;
    if (!listing.pause) return true;
    if (++sh.pageLines < kLinesPerPage) return true;
    sh.pageLines = 0;
    PrintConst(s, text::kStrikeAKey);
    EndHookedOutput(s);
    if (GetKey(s) == keys::kCtrlC) {
        PrintConst(s, msg::kBreak);
        sh.breakSeen = 1;
        return false;
    }
    InstallOutputHook(s, CtrlCHook);
    PrintNewLine(s);
    return true;
}

bool ShowWideLine(ShellSession& s, const Listing& listing) {
    ShellState& sh = s.state.shell;
    sh.wideLine[sh.wideCount * kWideColumn] = 0;
    sh.wideCount = 0;
    PrintData(s, sh.wideLine);
    return PauseAfterLine(s, listing);
}

bool ShowEntry(ShellSession& s, Listing& listing) {
    ShellState& sh = s.state.shell;
    ++listing.count;
    DirEntryLine(s, sh.listingLine);
    if (!listing.wide) {
        PrintData(s, sh.listingLine);
        return PauseAfterLine(s, listing);
    }
    uint8_t* at = sh.wideLine + sh.wideCount * kWideColumn;
    for (size_t i = 0; i < kWideColumn; ++i) at[i] = i < kDirEntryNameWidth ? sh.listingLine[i] : ' ';
    if (++sh.wideCount < kWideEntries) return true;
    return ShowWideLine(s, listing);
}

Next ShowSummary(ShellSession& s, const uint8_t* path, const Listing& listing) {
    ShellState& sh = s.state.shell;
    if (sh.wideCount != 0 && !ShowWideLine(s, listing)) return Next::ContinueQuietly;
    uint8_t field[11] = {};
    PrintConst(s, text::kFourSpaces);
    FormatWord5(field, listing.count);
    field[5] = kPromptEnd;
    PrintData(s, field);
    PrintConst(s, text::kFilesCount);
    s.host.Yield();
    FormatDword10(field, FreeSpace(s, path[0]).value_or(0));
    field[10] = kPromptEnd;
    PrintData(s, field);
    PrintConst(s, text::kBytesFree);
    EndHookedOutput(s);
    return Next::Continue;
}

Next Stop(ShellSession& s, const char* message) {
    EndHookedOutput(s);
    PrintConst(s, message);
    return Next::ContinueQuietly;
}

Next List(ShellSession& s, const uint8_t* path, Listing& listing) {
    ShellState& sh = s.state.shell;
    ShowHeader(s, path);
    if (listing.singleEntry) {
        std::memcpy(s.state.paths.searchRecord, sh.savedRecord, kSearchRecordSize);
        if (!ShowEntry(s, listing)) return Next::ContinueQuietly;
        return ShowSummary(s, path, listing);
    }
    DosError error = FindFirst(s, path, kAttrDirectory);
    while (error == DosError::None) {
        if (!ShowEntry(s, listing)) return Next::ContinueQuietly;
        error = FindNext(s);
    }
    if (error == kSearchDriveNotReady) return Stop(s, msg::kDriveNotReady);
    if (listing.count == 0) return Stop(s, msg::kFileNotFound);
    return ShowSummary(s, path, listing);
}

}  // namespace

Next CmdDir(ShellSession& s) {
    ShellState& sh = s.state.shell;
    const DirArguments args = ParseDirArguments(ArgumentsOf(s));
    sh.wideCount = 0;
    sh.pageLines = kHeaderLines;
    s.state.paths.listingMode = 1;

    PathBuffer path;
    ArgumentPath built = BuildArgumentPath(s, ZeroTerminated(args.path).text, path);
    s.state.paths.listingMode = 0;
    if (built == ArgumentPath::Refused) return Next::ContinueQuietly;
    if (ParseDeviceName(path).kind != DeviceKind::NotDevice) {
        PrintConst(s, msg::kFileNotFound);
        return Next::ContinueQuietly;
    }
    if (!CheckDrive(s, path[0])) return Next::ContinueQuietly;

    Listing listing;
    listing.wide = args.wide;
    listing.pause = args.pause;
    if (built != ArgumentPath::Wildcards) {
        ProbeResult probe = ProbePath(s, path);
        if (probe.kind != ProbeKind::Found) {
            PrintConst(s, msg::kFileNotFound);
            return Next::ContinueQuietly;
        }
        if (probe.IsDirectory()) {
            if (!AppendAllFiles(path)) {
                PrintConst(s, msg::kInvalidParameter);
                return Next::ContinueQuietly;
            }
        } else {
            listing.singleEntry = true;
            std::memcpy(sh.savedRecord, s.state.paths.searchRecord, kSearchRecordSize);
        }
    }

    if (!CheckConfinement(s, path)) {
        PrintConst(s, msg::kAccessDenied);
        return Next::ContinueQuietly;
    }

    InstallOutputHook(s, CtrlCHook);
    try {
        return List(s, path, listing);
    } catch (const OutputInterrupted&) {
        PrintConst(s, msg::kBreak);
        sh.breakSeen = 1;
        return Next::ContinueQuietly;
    }
}

}  // namespace kesto
