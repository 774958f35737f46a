// DIR [path] [/W] [/P]: the entries of a directory, or one file, with the
// volume label, the count and the free space. ^C while it prints ends it.
// The command line is split by ParseDirArguments (dir_arguments.h).
#include <cstring>

#include "shell/commands/dir_arguments.h"
#include "shell/commands/dir_entry_line.h"
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/file_count.h"
#include "shell/loop/messages.h"
#include "shell/loop/show_and_continue.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/dos_calls.h"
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
// Five 16-character entries and their end, with room to spare.
constexpr size_t kWideLineSize = 84;
constexpr DosError kSearchDriveNotReady = DosError::UnknownCommand;  // error 22

// One DIR's progress, on the line's own stack for the length of the command.
struct Listing {
    bool wide = false;
    bool pause = false;
    bool singleEntry = false;
    uint16_t count = 0;
    uint8_t pageLines = kHeaderLines;  // lines shown since the last pause, header included
    uint8_t wideCount = 0;             // entries collected in wideLine
    uint8_t wideLine[kWideLineSize] = {};
    uint8_t savedRecord[kSearchRecordSize] = {};  // the single entry, kept across the label search
};

// The label's name part, blank-padded to 8 when an extension follows, then
// the extension, without the period.
void ShowVolumeLabel(ShellSession& s, uint8_t drive) {
    PathBuffer pattern;
    const uint8_t kRootAll[] = "?:\\????????.???";
    std::memcpy(pattern, kRootAll, sizeof kRootAll);
    pattern[0] = drive;
    PrintConst(s, msg::kVolumeInDrive);
    PrintChar(s, drive);
    if (FindFirst(s, pattern, kAttrVolumeLabel) != DosError::None || (FoundAttributes(s) & kAttrVolumeLabel) == 0) {
        PrintConst(s, msg::kVolumeNoLabel);
        return;
    }
    const uint8_t* name = FoundName(s);
    uint8_t label[12];
    size_t n = 0;
    size_t i = 0;
    for (; name[i] != 0 && name[i] != '.' && n < 8; ++i) label[n++] = name[i];
    while (name[i] != 0 && name[i] != '.') ++i;
    if (name[i] == '.') {
        while (n < 8) label[n++] = ' ';
        for (++i; name[i] != 0 && n < 11; ++i) label[n++] = name[i];
    }
    label[n] = 0;
    PrintConst(s, msg::kVolumeIs);
    PrintData(s, label);
}

void ShowHeader(ShellSession& s, const uint8_t* path) {
    ShowVolumeLabel(s, path[0]);
    PrintConst(s, msg::kDirectoryOf);
    PathBuffer dir;
    size_t cut = LastComponent(path).offset - 1;  // the last backslash
    if (cut < 3) cut = 3;                         // a root keeps its backslash
    path_text::Copy(dir, path, cut);
    PrintData(s, dir);
    PrintNewLine(s);
}

// After a shown line in pause mode: every full page waits for a key. False
// when ^C ended the listing.
bool PauseAfterLine(ShellSession& s, Listing& listing) {
    if (!listing.pause) return true;
    if (++listing.pageLines < kLinesPerPage) return true;
    listing.pageLines = 0;
    PrintConst(s, msg::kStrikeAKey);
    EndHookedOutput(s);
    if (GetKey(s) == keys::kCtrlC) {
        PrintConst(s, msg::kBreak);
        s.state.shell.breakSeen = true;
        return false;
    }
    InstallOutputHook(s, CtrlCHook);
    PrintNewLine(s);
    return true;
}

bool ShowWideLine(ShellSession& s, Listing& listing) {
    listing.wideLine[listing.wideCount * kWideColumn] = 0;
    listing.wideCount = 0;
    PrintData(s, listing.wideLine);
    return PauseAfterLine(s, listing);
}

bool ShowEntry(ShellSession& s, Listing& listing) {
    ++listing.count;
    uint8_t line[kDirEntryWidth + 1];
    DirEntryLine(s, line);
    if (!listing.wide) {
        PrintData(s, line);
        return PauseAfterLine(s, listing);
    }
    uint8_t* at = listing.wideLine + listing.wideCount * kWideColumn;
    for (size_t i = 0; i < kWideColumn; ++i) at[i] = i < kDirEntryNameWidth ? line[i] : ' ';
    if (++listing.wideCount < kWideEntries) return true;
    return ShowWideLine(s, listing);
}

Next ShowSummary(ShellSession& s, const uint8_t* path, Listing& listing) {
    if (listing.wideCount != 0 && !ShowWideLine(s, listing)) return Next::ContinueQuietly;
    PrintFileCount(s, listing.count, msg::kFilesCount);
    s.host.Yield();
    uint8_t field[11] = {};
    FormatDword10(field, FreeSpace(s, path[0]).value_or(0));
    field[10] = kPromptEnd;
    PrintData(s, field);
    PrintConst(s, msg::kBytesFree);
    EndHookedOutput(s);
    return Next::Continue;
}

Next Stop(ShellSession& s, const char* message) {
    EndHookedOutput(s);
    PrintConst(s, message);
    return Next::ContinueQuietly;
}

Next List(ShellSession& s, const uint8_t* path, Listing& listing) {
    ShowHeader(s, path);
    if (listing.singleEntry) {
        std::memcpy(s.state.paths.searchRecord, listing.savedRecord, kSearchRecordSize);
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
    const DirArguments args = ParseDirArguments(ArgumentsOf(s));
    s.state.paths.listingMode = true;

    PathBuffer path;
    ArgumentPath built = BuildArgumentPath(s, ZeroTerminated(args.path).text, path);
    s.state.paths.listingMode = false;
    if (built == ArgumentPath::Refused) return Next::ContinueQuietly;
    if (ParseDeviceName(path).kind != DeviceKind::NotDevice) return ShowAndContinue(s, msg::kFileNotFound);
    if (!CheckDrive(s, path[0])) return Next::ContinueQuietly;

    Listing listing;
    listing.wide = args.wide;
    listing.pause = args.pause;
    if (built != ArgumentPath::Wildcards) {
        ProbeResult probe = ProbePath(s, path);
        if (probe.kind != ProbeKind::Found) return ShowAndContinue(s, msg::kFileNotFound);
        if (probe.IsDirectory()) {
            if (!AppendAllFiles(path)) return ShowAndContinue(s, msg::kInvalidParameter);
        } else {
            listing.singleEntry = true;
            std::memcpy(listing.savedRecord, s.state.paths.searchRecord, kSearchRecordSize);
        }
    }

    if (!CheckConfinement(s, path)) return ShowAndContinue(s, msg::kAccessDenied);

    InstallOutputHook(s, CtrlCHook);
    try {
        return List(s, path, listing);
    } catch (const OutputInterrupted&) {
        PrintConst(s, msg::kBreak);
        s.state.shell.breakSeen = true;
        return Next::ContinueQuietly;
    }
}

}  // namespace kesto
