/*
 * Keeps a current directory per drive for this line, apart from DOS's own. An entry is filled from
 * DOS on first use and from then on changes only through SetDriveCurrentDir; currentDir is a copy
 * of the current drive's entry, so both are written together. SetHomeDir builds on these steps to
 * place the shell in its home, while CheckDrive asks DOS afresh and leaves the entries alone.
 */
#include "shell/paths/paths.h"

#include "frame/dos_client.h"

#include "shell/loop/messages.h"
#include "shell/paths/paths_text.h"
#include "termio/dos_error_text.h"
#include "termio/output.h"

namespace kesto {

using namespace path_text;

namespace {

constexpr size_t kDosDirectoryLength = 64;  // what function 0x47 may write, terminator included

const uint8_t kEmptyText[] = {0};

int DriveIndex(uint8_t letter) {
    letter = AsciiUpper(letter);
    return IsDriveLetter(letter) ? letter - 'A' : -1;
}

// DOS's answer names a directory below the root: names separated by single
// backslashes, none of them "." or "..". Anything else is not used.
bool IsPlainRelativePath(const uint8_t* text, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && text[i] != kBackslash) {
            if (text[i] < 0x20) return false;
            continue;
        }
        size_t length = i - start;
        if (length == 0) return false;
        // Refuses ".", ".." and any name starting with two dots.
        if (text[start] == '.' && (length == 1 || text[start + 1] == '.')) return false;
        start = i + 1;
    }
    return true;
}

void FillFromDos(ShellSession& s, int index, uint8_t* entry) {
    entry[0] = static_cast<uint8_t>('A' + index);
    entry[1] = ':';
    entry[2] = kBackslash;
    entry[3] = 0;
    uint8_t* answer = s.state.paths.dosDirBuffer;
    for (size_t i = 0; i < kPathBufferSize; ++i) answer[i] = 0;
    if (DosCurrentDirectory(s, static_cast<uint8_t>(index + 1), answer) != DosError::None) return;
    size_t n = TextLength(answer, kDosDirectoryLength);
    if (n == kDosDirectoryLength) return;  // not terminated where DOS must end it
    size_t skip = 0;
    while (skip < n && answer[skip] == kBackslash) ++skip;
    if (skip == n || !IsPlainRelativePath(answer + skip, n - skip)) return;
    // Names go in after X:\. At most 63 characters come from DOS, so 3 + 63 and the terminator
    // take 67 of the entry's 68 bytes.
    size_t out = 3;
    for (size_t i = skip; i < n; ++i) entry[out++] = AsciiUpper(answer[i]);
    entry[out] = 0;
}

}  // namespace

uint8_t CurrentDrive(ShellSession& s) {
    uint8_t letter = s.state.paths.currentDir[0];
    if (IsDriveLetter(letter)) return letter;
    uint8_t drive = DosDrive(s);
    // DosDrive counts from 0, so 2 gives 'C'; a number outside the 26 letters also falls back to
    // 'C'.
    return static_cast<uint8_t>(drive < kDriveCount ? 'A' + drive : 'C');
}

const uint8_t* DriveCurrentDir(ShellSession& s, uint8_t letter) {
    int index = DriveIndex(letter);
    if (index < 0) return kEmptyText;
    uint8_t* entry = s.state.paths.driveDirs[index];
    if (entry[0] == 0) FillFromDos(s, index, entry);
    return entry;
}

bool SetDriveCurrentDir(ShellSession& s, const uint8_t* path) {
    // The entry is smaller than a path buffer: a path of 68 to 79 characters can be built but is
    // refused here.
    if (!IsFullPath(path, kDriveDirSize - 1)) return false;
    PathState& p = s.state.paths;
    size_t n = TextLength(path);
    Copy(p.driveDirs[path[0] - 'A'], path, n);
    if (p.currentDir[0] == path[0]) Copy(p.currentDir, path, n);
    return true;
}

bool SelectDrive(ShellSession& s, uint8_t letter) {
    if (DriveIndex(letter) < 0) return false;
    const uint8_t* dir = DriveCurrentDir(s, letter);
    Copy(s.state.paths.currentDir, dir, TextLength(dir));
    return true;
}

bool SetHomeDir(ShellSession& s, const uint8_t* path) {
    // The tighter limit of 64 characters also fits a drive entry, so the SetDriveCurrentDir call
    // below cannot fail on length.
    if (!IsFullPath(path, kMaxHomeDirLength)) return false;
    PathState& p = s.state.paths;
    Copy(p.homeDir, path, TextLength(path));
    // Must come before SelectDrive, which copies the drive's entry into currentDir and would
    // otherwise pick up the old directory.
    SetDriveCurrentDir(s, path);
    SelectDrive(s, path[0]);
    return true;
}

bool CheckDrive(ShellSession& s, uint8_t letter) {
    int index = DriveIndex(letter);
    if (index < 0) {
        PrintConst(s, msg::kInvalidDrive);
        return false;
    }
    // Only the error code matters; the directory lands in scratch space and is not used.
    DosError error = DosCurrentDirectory(s, static_cast<uint8_t>(index + 1), s.state.paths.dosDirBuffer);
    if (error == DosError::None) return true;
    PrintConst(s, error == DosError::InvalidDrive ? msg::kInvalidDrive : msg::kDriveNotReady);
    return false;
}

}  // namespace kesto
