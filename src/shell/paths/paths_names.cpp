// Device names, last names and wildcard destination names of full paths.
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"

namespace kesto {

using namespace path_text;

namespace {

// Names are stored in upper case, because NamesDevice raises only the path's letters before it
// compares.
struct DeviceEntry {
    const char* name;
    DeviceKind kind;
    uint8_t code;
};

// In the order DOS's device chain is searched.
constexpr DeviceEntry kDevices[] = {
    {"CON", DeviceKind::Permitted, kConsoleDevice},
    {"PRN", DeviceKind::Permitted, 1},
    {"LPT1", DeviceKind::Permitted, 1},
    {"LPT2", DeviceKind::Permitted, 2},
    {"LPT3", DeviceKind::Permitted, 3},
    {"LPT4", DeviceKind::Permitted, 4},
    {"AUX", DeviceKind::Other, 0},
    {"NUL", DeviceKind::Other, 0},
    {"COM1", DeviceKind::Other, 0},
    {"COM2", DeviceKind::Other, 0},
    {"COM3", DeviceKind::Other, 0},
    {"COM4", DeviceKind::Other, 0},
};

// NAME, NAME: or NAME.anything, letters in either case.
bool NamesDevice(const uint8_t* last, const char* device) {
    size_t i = 0;
    for (; device[i] != 0; ++i) {
        // A path that ends early fails here on its terminator, so nothing is read past it.
        if (AsciiUpper(last[i]) != static_cast<uint8_t>(device[i])) return false;
    }
    // CONFIG fails here on the F, and CON:X because the colon must come last.
    return last[i] == 0 || last[i] == '.' || (last[i] == ':' && last[i + 1] == 0);
}

}  // namespace

// For C:\A\B.TXT the offset is 5; after a trailing backslash it points at the terminator, so the
// last name is empty. wildcards covers the whole path, not just the last name.
LastName LastComponent(const uint8_t* path) {
    LastName result;
    for (size_t i = 0; path[i] != 0; ++i) {
        if (path[i] == kBackslash) result.offset = i + 1;
        if (path[i] == '?') result.wildcards = true;
    }
    return result;
}

DeviceName ParseDeviceName(const uint8_t* path) {
    const uint8_t* last = path + LastComponent(path).offset;
    for (const DeviceEntry& d : kDevices) {
        if (NamesDevice(last, d.name)) return DeviceName{d.kind, d.code};
    }
    // Any other NAME: is a device DOS might know and the shell does not.
    size_t n = TextLength(last);
    // Runs after the table so that LPT1: keeps its own entry. COM9: gets Other, while a period
    // before the colon, as in A.B:, rules this out.
    if (n > 0 && last[n - 1] == ':') {
        bool period = false;
        for (size_t i = 0; i + 1 < n; ++i)
            if (last[i] == '.') period = true;
        if (!period) return DeviceName{DeviceKind::Other, 0};
    }
    return DeviceName{};
}

bool AppendAllFiles(PathBuffer& path) {
    static constexpr uint8_t kAll[] = "????????.???";
    size_t n = TextLength(path);
    size_t separator = (n > 0 && path[n - 1] == kBackslash) ? 0 : 1;
    // Tested before the first write, so a path too long for the pattern is left unchanged.
    if (n + separator + (sizeof kAll - 1) > kMaxPathLength) return false;
    if (separator != 0) path[n++] = kBackslash;
    Copy(path + n, kAll, sizeof kAll - 1);
    return true;
}

bool MergeWildcardName(const uint8_t* source, const uint8_t* pattern, PathBuffer& out) {
    out[0] = 0;
    LastName patternLast = LastComponent(pattern);
    const uint8_t* p = pattern + patternLast.offset;
    bool patternWild = false;
    for (const uint8_t* c = p; *c != 0; ++c)
        if (*c == '?') patternWild = true;
    size_t patternLength = TextLength(pattern);
    if (!patternWild) {
        if (patternLength > kMaxPathLength) return false;
        Copy(out, pattern, patternLength);
        return true;
    }

    const uint8_t* src = source + LastComponent(source).offset;
    size_t dirLength = patternLast.offset;
    if (dirLength > kMaxPathLength) return false;
    Copy(out, pattern, dirLength);
    size_t n = dirLength;
    auto fail = [&] {
        out[0] = 0;
        return false;
    };
    auto put = [&](uint8_t c) {
        if (n >= kMaxPathLength) return false;
        out[n++] = c;
        return true;
    };
    // The source's position: on a character, on its period, or at its end.
    auto pastPeriod = [&] {
        while (*src != 0 && *src != '.') ++src;
        if (*src == '.') ++src;
    };

    while (*p != 0) {
        uint8_t c = *p;
        if (c == '?') {
            if (*src == '.') {
                // The source's name part is used up: the pattern's goes too.
                while (*p != 0 && *p != '.') ++p;
                if (*p == 0) break;
                if (!put('.')) return fail();
                ++p;
                pastPeriod();
                continue;
            }
            if (*src != 0) {
                if (!put(*src)) return fail();
                ++src;
            }
        } else if (c == '.') {
            if (!put('.')) return fail();
            pastPeriod();
        } else {
            if (!put(c)) return fail();
            if (*src != 0 && *src != '.') ++src;
        }
        ++p;
    }
    // A name without extension carries no period (README., not README.).
    if (n > dirLength && out[n - 1] == '.') --n;
    out[n] = 0;
    return n == dirLength ? fail() : true;
}

}  // namespace kesto
