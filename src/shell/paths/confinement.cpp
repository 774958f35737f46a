// Keeping a caller below the top level inside its home directory.
#include <cstring>

#include "frame/dos_client.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"
#include "termio/dos_error_text.h"

namespace kesto {

using namespace path_text;

namespace {

// Only full paths as the builder makes them are judged: a drive, a root
// backslash, and names that are neither empty nor "." nor "..".
bool IsBuiltPath(const uint8_t* path, size_t n, size_t maxLength) {
    if (n > maxLength || !IsFullPath(path, maxLength)) return false;
    size_t start = 3;
    for (size_t i = 3; i <= n; ++i) {
        if (i < n && path[i] != kBackslash) continue;
        if (i == 3 && n == 3) break;  // the root
        if (i == start) return false;
        if (path[start] == '.' && (i - start == 1 || path[start + 1] == '.')) return false;
        start = i + 1;
    }
    return true;
}

bool SameText(const uint8_t* a, const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The rule itself, on texts: level 5 keeps the caller to entries directly in
// home; other levels to home and below it.
bool Within(uint8_t level, const uint8_t* path, const uint8_t* home, size_t maxLength) {
    size_t n = TextLength(path);
    size_t h = TextLength(home);
    if (h == 0 || !IsBuiltPath(path, n, maxLength)) return false;

    if (level == kLevelHomeOnly) {
        // The directory the entry lies in: up to the last backslash, or the
        // root itself for a name directly under it.
        size_t dir = LastComponent(path).offset;
        size_t dirLength = (dir == 3) ? 3 : dir - 1;
        return dirLength == h && SameText(path, home, h);
    }

    if (IsRoot(home)) return path[0] == home[0];
    if (n < h || !SameText(path, home, h)) return false;
    return n == h || path[h] == kBackslash;
}

enum class TrueNameAnswer : uint8_t { Known, Unknown, Refused };

// Asks DOS for the path's true name: where a directory on the way is really
// a link to another place of the drive, the true name says so. A DOS that
// does not offer the function has no such links; a path DOS cannot resolve
// cannot be reached through one either.
TrueNameAnswer AskTrueName(ShellSession& s, const uint8_t* path, uint8_t* out) {
    for (size_t i = 0; i < kTrueNameSize; ++i) out[i] = 0;
    switch (TrueName(s, path, out)) {
        case DosError::None: break;
        case DosError::InvalidFunction:
        case DosError::FileNotFound:
        case DosError::PathNotFound: return TrueNameAnswer::Unknown;
        default: return TrueNameAnswer::Refused;
    }
    if (out[kTrueNameSize - 1] != 0) return TrueNameAnswer::Refused;
    for (uint8_t* c = out; *c != 0; ++c) *c = AsciiUpper(*c);
    return TrueNameAnswer::Known;
}

// Whether DOS finds the path, leaving the caller's search record as it was
// (FIND checks its matches in the middle of a search).
bool Exists(ShellSession& s, const uint8_t* path) {
    uint8_t kept[kSearchRecordSize];
    std::memcpy(kept, s.state.paths.searchRecord, kSearchRecordSize);
    bool found = ProbePath(s, path).kind != ProbeKind::NotFound;
    std::memcpy(s.state.paths.searchRecord, kept, kSearchRecordSize);
    return found;
}

}  // namespace

bool CheckConfinement(ShellSession& s, const uint8_t* path) {
    PathState& p = s.state.paths;
    if (p.accessLevel > kLevelBelowHome) return true;
    if (!Within(p.accessLevel, path, p.homeDir, kMaxPathLength)) return false;

    // The text lies where it may; check where DOS really takes it.
    TrueNameAnswer home = AskTrueName(s, p.homeDir, p.trueHome);
    if (home == TrueNameAnswer::Refused) return false;
    if (home == TrueNameAnswer::Unknown) return true;
    TrueNameAnswer target = AskTrueName(s, path, p.trueName);
    if (target == TrueNameAnswer::Refused) return false;
    // Fail closed: what exists but cannot be named cannot be shown to lie
    // in the home.
    if (target == TrueNameAnswer::Unknown) return !Exists(s, path);
    return Within(p.accessLevel, p.trueName, p.trueHome, kTrueNameSize - 1);
}

}  // namespace kesto
