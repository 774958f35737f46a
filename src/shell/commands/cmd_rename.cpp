// REN (RENAME) path newname and MOVE (MV) path newpath: one file, or every
// file of a pattern under a name made from the destination pattern. REN stays
// in the source's directory; MOVE may name another directory of the drive.
#include "shell/commands/rename_arguments.h"
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "shell/loop/show_and_continue.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/dos_calls.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "shell/paths/paths_text.h"
#include "termio/output.h"

namespace kesto {

namespace {

enum class RenameCommand : uint8_t { Rename, Move };

constexpr size_t kMaxNewNameLength = 12;

Next ParameterCount(ShellSession& s) {
    PrintConst(s, msg::kInvalidParameterCount);
    return Next::Continue;
}

bool IsPlainNewName(const uint8_t* name) {
    size_t n = TextLength(name);
    if (n > kMaxNewNameLength) return false;
    for (size_t i = 0; i < n; ++i)
        if (name[i] == '\\' || name[i] == ':') return false;
    return true;
}

// Whether two full paths have the same directory part (up to and including
// the last backslash).
bool SameDirectory(const uint8_t* a, const uint8_t* b) {
    size_t n = LastComponent(a).offset;
    if (LastComponent(b).offset != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// REN's destination: the new name in the source's directory. It must stay
// there: a name such as ".." would otherwise lead out of it.
bool BuildRenameTarget(ShellSession& s, const uint8_t* newName, const uint8_t* source, PathBuffer& dest) {
    if (!IsPlainNewName(newName)) {
        PrintConst(s, msg::kInvalidParameter);
        return false;
    }
    uint8_t joined[kPathBufferSize + kArgTextSize];
    size_t dir = LastComponent(source).offset;
    size_t name = TextLength(newName);
    for (size_t i = 0; i < dir; ++i) joined[i] = source[i];
    path_text::Copy(joined + dir, newName, name);
    if (BuildArgumentPath(s, joined, dest) == ArgumentPath::Refused) return false;
    if (!SameDirectory(source, dest)) {
        PrintConst(s, msg::kInvalidParameter);
        return false;
    }
    return true;
}

// Renames one source file to the destination pattern merged with its name.
// A Next when the command ends here.
std::optional<Next> RenameOne(ShellSession& s, const uint8_t* source, const uint8_t* dest) {
    PathBuffer target;
    if (!MergeWildcardName(source, dest, target)) return ShowAndContinue(s, msg::kInvalidParameter);
    if (!Confined(s, source) || !Confined(s, target)) return Next::ContinueQuietly;
    if (RenameFile(s, source, target) != DosError::None) return ShowAndContinue(s, msg::kDuplicateOrNotFound);
    return std::nullopt;
}

std::optional<Next> RenameMatches(ShellSession& s, const uint8_t* pattern, const uint8_t* dest) {
    uint16_t count = 0;
    PathBuffer match;
    s.host.Yield();
    DosError error = FindFirst(s, pattern, kAttrDirectory);
    while (error == DosError::None) {
        if ((FoundAttributes(s) & kAttrDirectory) == 0) {
            if (!ReplaceLastName(pattern, FoundName(s), match)) {
                return ShowAndContinue(s, msg::kDuplicateOrNotFound);
            }
            ++count;
            if (std::optional<Next> end = RenameOne(s, match, dest)) return end;
        }
        s.host.Yield();
        error = FindNext(s);
    }
    if (count == 0) return ShowAndContinue(s, msg::kDuplicateOrNotFound);
    return std::nullopt;
}

Next RenameOrMove(ShellSession& s, RenameCommand command) {
    RenameArguments args = ParseRenameArguments(ArgumentsOf(s));
    if (args.syntax == RenameSyntax::ParameterCount) return ParameterCount(s);
    if (args.syntax == RenameSyntax::InvalidParameter) return ShowAndContinue(s, msg::kInvalidParameter);

    PathBuffer sourcePath;
    ArgumentPath source = BuildArgumentPath(s, ZeroTerminated(args.source).text, sourcePath);
    if (source == ArgumentPath::Refused) return Next::ContinueQuietly;
    if (args.syntax == RenameSyntax::TooManyWords) return ParameterCount(s);

    PathBuffer destPath;
    WordText target = ZeroTerminated(args.target);
    if (command == RenameCommand::Rename) {
        if (!BuildRenameTarget(s, target.text, sourcePath, destPath)) return Next::ContinueQuietly;
    } else if (BuildArgumentPath(s, target.text, destPath) == ArgumentPath::Refused) {
        return Next::ContinueQuietly;
    }
    if (destPath[0] != sourcePath[0]) return ShowAndContinue(s, msg::kRenameOtherDrive);
    if (!CheckDrive(s, sourcePath[0])) return Next::ContinueQuietly;
    // Confinement first: what lies outside gets one answer, there or not.
    if (!Confined(s, sourcePath)) return Next::ContinueQuietly;

    if (source == ArgumentPath::Wildcards) {
        if (std::optional<Next> end = RenameMatches(s, sourcePath, destPath)) return *end;
        return Next::Continue;
    }
    if (command == RenameCommand::Rename) {
        ProbeResult probe = ProbePath(s, sourcePath);
        if (probe.kind != ProbeKind::Found || probe.IsDirectory()) return ShowAndContinue(s, msg::kDuplicateOrNotFound);
    }
    if (std::optional<Next> end = RenameOne(s, sourcePath, destPath)) return *end;
    return Next::Continue;
}

}  // namespace

Next CmdRen(ShellSession& s) { return RenameOrMove(s, RenameCommand::Rename); }
Next CmdMove(ShellSession& s) { return RenameOrMove(s, RenameCommand::Move); }

}  // namespace kesto
