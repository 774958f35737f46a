// The home directory from the OPTDATA parameter, with its fallbacks.
#include "shell/paths/home_dir.h"

#include "frame/dos_client.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/format.h"

namespace kesto {

namespace {

// Room for the composed parameter: twice a path's length and more.
constexpr size_t kComposedSize = 256;

// Whether DOS can report the drive's current directory, asked quietly.
bool DriveUsable(ShellSession& s, uint8_t letter) {
    uint8_t answer[kPathBufferSize] = {};
    return DosCurrentDirectory(s, static_cast<uint8_t>(letter - 'A' + 1), answer) == DosError::None;
}

// The parameter as a directory: drive, then the path, absolute or relative
// to the line's current directory of that drive, blanks removed.
bool TryHomeDir(ShellSession& s, const uint8_t* param, size_t paramLength) {
    size_t i = 0;
    uint8_t drive;
    if (paramLength >= 2 && param[1] == ':') {
        drive = AsciiUpper(param[0]);
        i = 2;
    } else {
        drive = CurrentDrive(s);
    }
    if (!path_text::IsDriveLetter(drive)) return false;

    // Composed at twice a path's length: blanks go and the builder below
    // refuses a result that is too long.
    uint8_t text[kComposedSize];
    size_t n = 0;
    auto put = [&](uint8_t c) {
        if (n + 1 < kComposedSize) text[n++] = c;
    };
    if (param[i] == '\\') {
        put(drive);
        put(':');
    } else {
        for (const uint8_t* dir = DriveCurrentDir(s, drive); *dir != 0; ++dir) put(*dir);
        if (n == 0 || text[n - 1] != '\\') put('\\');
    }
    for (; i < paramLength; ++i)
        if (param[i] != ' ') put(AsciiUpper(param[i]));
    text[n] = 0;

    if (n > 0 && text[n - 1] == '\\' && !path_text::IsRoot(text)) text[--n] = 0;
    for (size_t k = 0; k < n; ++k)
        if (text[k] == '*' || text[k] == '?') return false;

    // Resolves "." and ".." so that the home directory, which confinement
    // compares byte by byte, is in the form every built path has.
    PathBuffer home;
    BuildResult built = BuildFullPath(s, text, home);
    if (!built.Ok() || built.wildcards) return false;
    if (path_text::IsRoot(home)) {
        if (!DriveUsable(s, drive)) return false;
    } else if (!ProbePath(s, home).IsDirectory()) {
        return false;
    }
    return SetHomeDir(s, home);
}

void UseDefaultHomeDir(ShellSession& s) {
    uint8_t drive = CurrentDrive(s);
    if (SetHomeDir(s, DriveCurrentDir(s, drive))) return;
    const uint8_t root[] = {drive, ':', '\\', 0};
    SetHomeDir(s, root);
}

}  // namespace

bool SetUpHomeDir(ShellSession& s, const uint8_t* param, size_t paramLength) {
    const ShellState& sh = s.state.shell;
    bool noDirectory = sh.oneShot || sh.featureMask == kFeatureEdit || paramLength == 0;
    const bool found = !noDirectory && TryHomeDir(s, param, paramLength);
    if (!found) UseDefaultHomeDir(s);
    // DOS then resolves the confined caller's paths from the home itself,
    // so what is checked here by name is also what DOS opens.
    uint8_t level = s.state.paths.accessLevel;
    LineReach reach = level > kLevelBelowHome   ? LineReach::Anywhere
                      : level == kLevelHomeOnly ? LineReach::HomeOnly
                                                : LineReach::BelowHome;
    ConfineLine(s, reach, s.state.paths.homeDir);
    return found || noDirectory;
}

}  // namespace kesto
