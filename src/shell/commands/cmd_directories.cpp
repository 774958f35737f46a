// CD (CHDIR), MD (MKDIR) and RD (RMDIR), on the line's own current
// directories.
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "shell/loop/show_and_continue.h"
#include "shell/paths/argument_paths.h"
#include "shell/paths/dos_calls.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

// The tests run left to right and stop at the terminator, so a short text is not read past its
// end. "D:" passes, "D:\" does not; the letter itself is left for CmdCd to check.
bool IsDriveOnly(const uint8_t* text) { return text[0] != 0 && text[1] == ':' && text[2] == 0; }

Next ShowDirectory(ShellSession& s, const uint8_t* dir) {
    PrintData(s, dir);
    PrintNewLine(s);
    return Next::ContinueQuietly;
}

enum class DirectoryCommand : uint8_t { Make, Remove };

// Shared body of MD and RD. Only a space may introduce the name: a line that ends after the
// command word gets the parameter count message, another delimiter the invalid parameter one.
Next MakeOrRemove(ShellSession& s, DirectoryCommand command) {
    const char* failure = command == DirectoryCommand::Make ? msg::kCannotCreateDirectory : msg::kCannotRemoveDirectory;
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) return ShowAndContinue(s, msg::kInvalidParameterCount);
    if (cursor.delimiter != ' ') return ShowAndContinue(s, msg::kInvalidParameter);
    WordText name = ZeroTerminated(NextWord(cursor).value_or(std::string_view{}));
    PathBuffer path;
    ArgumentPath built = BuildArgumentPath(s, name.text, path);
    if (built == ArgumentPath::Refused) return Next::ContinueQuietly;
    // One call handles one directory, so a pattern gets the command's own failure message.
    if (built == ArgumentPath::Wildcards) return ShowAndContinue(s, failure);
    if (!CheckDrive(s, path[0])) return Next::ContinueQuietly;
    // Confinement first: what lies outside gets one answer, there or not.
    if (!Confined(s, path)) return Next::ContinueQuietly;
    if (command == DirectoryCommand::Remove) {
        if (!ProbePath(s, path).IsDirectory()) return ShowAndContinue(s, failure);
        // RD refuses the current directory of the path's drive, which need not be the current
        // drive, so that no drive is left standing in a removed directory.
        const uint8_t* current = DriveCurrentDir(s, path[0]);
        // Equal lengths come first, so the loop, bounded by path alone, stays inside current as
        // well. "C:\A" and "C:\AB" already differ here, 4 against 5.
        if (TextLength(current) == TextLength(path)) {
            bool same = true;
            for (size_t i = 0; path[i] != 0; ++i) same = same && current[i] == path[i];
            if (same) return ShowAndContinue(s, failure);
        }
    }
    DosError error = command == DirectoryCommand::Make ? MakeDirectory(s, path) : RemoveDirectory(s, path);
    if (error != DosError::None) return ShowAndContinue(s, failure);
    return Next::Continue;
}

}  // namespace

Next CmdCd(ShellSession& s) {
    ArgumentCursor cursor = ArgumentsOf(s);
    if (cursor.delimiter == 0) return ShowDirectory(s, s.state.paths.currentDir);
    if (cursor.delimiter != ' ') return ShowAndContinue(s, msg::kInvalidDirectory);
    WordText name = ZeroTerminated(NextWord(cursor).value_or(std::string_view{}));
    // Tested before a path is built, because a bare drive asks to see its directory, not to change
    // it.
    if (IsDriveOnly(name.text)) {
        // "d:" becomes 'D', while "1:" is turned away before CheckDrive or DriveCurrentDir gets a
        // letter outside A to Z.
        uint8_t letter = AsciiUpper(name.text[0]);
        if (letter < 'A' || letter > 'Z') return ShowAndContinue(s, msg::kInvalidDrive);
        if (!CheckDrive(s, letter)) return Next::ContinueQuietly;
        return ShowDirectory(s, DriveCurrentDir(s, letter));
    }
    PathBuffer path;
    ArgumentPath built = BuildArgumentPath(s, name.text, path);
    if (built == ArgumentPath::Refused) return Next::ContinueQuietly;
    if (built == ArgumentPath::Wildcards) return ShowAndContinue(s, msg::kInvalidDirectory);
    // The drive check is skipped when the path stays on the current drive.
    if (path[0] != CurrentDrive(s) && !CheckDrive(s, path[0])) return Next::ContinueQuietly;
    if (!Confined(s, path)) return Next::ContinueQuietly;
    // A root has no directory entry of its own to find, so it is accepted without a probe; other
    // paths must exist and be directories before they become current.
    if (!path_text::IsRoot(path) && !ProbePath(s, path).IsDirectory()) {
        return ShowAndContinue(s, msg::kInvalidDirectory);
    }
    // A directory too deep for the line's directory entries cannot be current.
    if (!SetDriveCurrentDir(s, path)) return ShowAndContinue(s, msg::kInvalidDirectory);
    return Next::Continue;
}

Next CmdMd(ShellSession& s) { return MakeOrRemove(s, DirectoryCommand::Make); }
Next CmdRd(ShellSession& s) { return MakeOrRemove(s, DirectoryCommand::Remove); }

}  // namespace kesto
