// Keeping a caller below the top level inside its home directory.
#include "shell/paths.h"
#include "shell/paths_text.h"

namespace kesto {

using namespace path_text;

namespace {

// Only full paths as the builder makes them are judged: a drive, a root
// backslash, and names that are neither empty nor "." nor "..".
bool IsBuiltPath(const uint8_t* path, size_t n) {
    if (n > kMaxPathLength || !IsFullPath(path, kMaxPathLength)) return false;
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

}  // namespace

bool CheckConfinement(Session& s, const uint8_t* path) {
    const PathState& p = s.state.paths;
    if (p.accessLevel > kLevelBelowHome) return true;

    size_t n = Length(path);
    size_t h = Length(p.homeDir);
    if (h == 0 || !IsBuiltPath(path, n)) return false;

    if (p.accessLevel == kLevelHomeOnly) {
        // The directory the entry lies in: up to the last backslash, or the
        // root itself for a name directly under it.
        size_t dir = LastComponent(path).offset;
        if (dir == 0) return false;
        size_t dirLength = (dir == 3) ? 3 : dir - 1;
        return dirLength == h && SameText(path, p.homeDir, h);
    }

    if (IsRoot(p.homeDir)) return path[0] == p.homeDir[0];
    if (n < h || !SameText(path, p.homeDir, h)) return false;
    return n == h || path[h] == kBackslash;
}

}  // namespace kesto
