// The shell's path rules: each line's own current drive and per-drive current
// directories, turning typed names into full upper-case paths, probing paths,
// device names, wildcard destination names and confinement to the home
// directory. The machine's real DOS current directories are read, never set.
//
// Paths are 0-terminated byte texts. Every path produced here has the form
// X:\ (a root) or X:\NAME\NAME, upper case, 8.3 names, wildcards only as "?",
// and at most kMaxPathLength characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/loop/shell_session.h"
#include "shell/paths/path_state.h"

namespace kesto {

// The line's current drive letter, A-Z. Before the home directory is set up
// it is DOS's current drive.
uint8_t CurrentDrive(ShellSession& s);

// The line's current directory of the drive (letter in either case). Taken
// from DOS the first time a drive is used; the root X:\ when DOS gives
// nothing. A letter outside A-Z gives an empty text.
const uint8_t* DriveCurrentDir(ShellSession& s, uint8_t letter);

// Stores a full path (X:\ or X:\DIR...) as its drive's current directory; it
// also becomes currentDir when the drive is the current drive. False, with
// nothing changed, when it is not a full path or does not fit the entry.
bool SetDriveCurrentDir(ShellSession& s, const uint8_t* path);

// Makes the drive current: currentDir becomes that drive's current directory.
// False for a letter outside A-Z.
bool SelectDrive(ShellSession& s, uint8_t letter);

// Copies a full path to homeDir, makes it its drive's current directory and
// makes that drive current, so the shell starts there. False, with nothing
// changed, when it is not a full path or is longer than kMaxHomeDirLength.
bool SetHomeDir(ShellSession& s, const uint8_t* path);

// Asks DOS whether the drive is usable. On failure shows, as a line, the
// bad-drive message kInvalidDrive (DOS error 15 or a letter outside A-Z) or
// "Drive not ready!\r" (any other error), and returns false.
bool CheckDrive(ShellSession& s, uint8_t letter);

enum class BuildStatus : uint8_t {
    Built,
    // Too long for a path buffer, or a name holding a control character:
    // callers show "Invalid parameter\r".
    InvalidParameter,
    // A drive letter outside A-Z: callers show kInvalidDrive.
    InvalidDrive,
};

struct BuildResult {
    BuildStatus status = BuildStatus::Built;
    bool wildcards = false;  // the last name contains "?"
    bool Ok() const { return status == BuildStatus::Built; }
};

// Turns a typed name (0-terminated) into a full path in out, resolving "."
// and ".." (never above the root) against the line's current directories.
// The last name is rewritten to 8.3 form with "*" expanded to "?"; in
// listingMode an empty name, "*", ".EXT" and a name that is not an existing
// directory become wildcard patterns as DIR wants them. On failure out holds
// an empty text. name and out may be the same buffer.
BuildResult BuildFullPath(ShellSession& s, const uint8_t* name, PathBuffer& out);

enum class ProbeKind : uint8_t { NotFound, Device, Found };

struct ProbeResult {
    ProbeKind kind = ProbeKind::NotFound;
    uint8_t attributes = 0;  // of the entry found
    bool IsDirectory() const { return kind == ProbeKind::Found && (attributes & 0x10) != 0; }
};

// Classifies a full path. A root is a directory without asking DOS;
// otherwise DOS's find-first for files and directories (not hidden or system
// ones) decides, asked for its first match alone, and leaves the entry found
// in searchRecord (with no search to go on with).
ProbeResult ProbePath(ShellSession& s, const uint8_t* path);

// Whether the caller's access level lets it use the full path: above 10
// anything; at 5 only entries directly in homeDir; otherwise homeDir and
// everything below it. Callers show "Access Denied!\r" on false.
bool CheckConfinement(ShellSession& s, const uint8_t* path);

enum class DeviceKind : uint8_t { NotDevice, Permitted, Other };

inline constexpr uint8_t kConsoleDevice = 0;  // codes 1-4 are printer numbers

struct DeviceName {
    DeviceKind kind = DeviceKind::NotDevice;
    uint8_t code = 0;  // for a permitted device: 0 console, 1-4 printer
};

// Whether the last name of a path is a device: CON, PRN, LPT1-LPT4
// (permitted), AUX, NUL, COM1-COM4 or any other NAME: (refused online), also
// written with a trailing ":" or an extension (CON.TXT is the console).
DeviceName ParseDeviceName(const uint8_t* path);

struct LastName {
    size_t offset = 0;       // where the last name starts: after the last backslash
    bool wildcards = false;  // a "?" anywhere in the path
};

LastName LastComponent(const uint8_t* path);

// Adds a backslash unless the path ends with one, then ????????.???.
// False, with the path unchanged, when the result would not fit.
bool AppendAllFiles(PathBuffer& path);

// The destination path for one source file: the pattern itself when its last
// name has no "?", else the pattern's directory with a name made from the
// pattern's last name and the source's (????????.BAK on REPORT.TXT gives
// REPORT.BAK). False, with out empty, when the result would not fit. out may
// not be the source or the pattern.
bool MergeWildcardName(const uint8_t* source, const uint8_t* pattern, PathBuffer& out);

}  // namespace kesto
