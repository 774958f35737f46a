// Turning a typed name into a full path.
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"

namespace kesto {

using namespace path_text;

namespace {

constexpr size_t kNameLength = 8;
constexpr size_t kExtensionLength = 3;
// The longest 8.3 name: NAME part, period, extension.
constexpr size_t kShortNameSize = kNameLength + 1 + kExtensionLength;

// Put does not check the size, so the code that fills a name must count: 8 characters, a period
// and 3 more are all it holds.
struct ShortName {
    uint8_t text[kShortNameSize + 1] = {};
    size_t length = 0;
    bool HasPeriod() const {
        for (size_t i = 0; i < length; ++i)
            if (text[i] == '.') return true;
        return false;
    }
    bool HasWildcard() const {
        for (size_t i = 0; i < length; ++i)
            if (text[i] == '?') return true;
        return false;
    }
    void Put(uint8_t c) { text[length++] = c; }
};

// DOS's 8.3 rule: at most 8 name characters and 3 extension characters,
// "*" standing for "?" up to the end of its part, the rest dropped.
ShortName RewriteName(const uint8_t* name, size_t n) {
    ShortName out;
    size_t i = 0;
    size_t used = 0;
    for (; i < n && name[i] != '.'; ++i) {
        if (name[i] == '*') {
            while (used < kNameLength) out.Put('?'), ++used;
            while (i < n && name[i] != '.') ++i;
            break;
        }
        if (used < kNameLength) out.Put(AsciiUpper(name[i])), ++used;
    }
    if (i < n && name[i] == '.') {
        out.Put('.');
        used = 0;
        // A second period ends the extension: DOS names have one.
        for (++i; i < n && name[i] != '.'; ++i) {
            if (name[i] == '*') {
                while (used < kExtensionLength) out.Put('?'), ++used;
                break;
            }
            if (used < kExtensionLength) out.Put(AsciiUpper(name[i])), ++used;
        }
    }
    return out;
}

// Keeps a path under construction in the caller's buffer, 0-terminated after each step. Length 3
// means a root such as C:\, whose backslash belongs to it; anything longer must carry no trailing
// backslash, or Append would double it. One of the Start methods must come first, since the
// constructor does not touch the buffer.
class Builder {
public:
    explicit Builder(uint8_t* buffer) : text_(buffer) {}

    void StartAt(const uint8_t* dir) {
        length_ = TextLength(dir);
        Copy(text_, dir, length_);
    }
    void StartAtRoot(uint8_t drive) {
        const uint8_t root[] = {drive, ':', kBackslash, 0};
        StartAt(root);
    }
    // Goes to the parent directory; a root stays the root.
    void Up() {
        // C:\A\B is cut to C:\A at its last backslash. From C:\A the scan stops at index 3 and the
        // length becomes 3, which keeps the root's own backslash.
        if (length_ <= 3) return;
        size_t i = length_ - 1;
        while (i > 3 && text_[i] != kBackslash) --i;
        length_ = (i > 3) ? i : 3;
        text_[length_] = 0;
    }
    // Checks the room before writing, so a refused name leaves the path as it was. The name must
    // not be empty: below a directory that would add a bare backslash.
    bool Append(const uint8_t* name, size_t n) {
        size_t separator = (length_ > 3) ? 1 : 0;
        if (length_ + separator + n > kMaxPathLength) return false;
        if (separator != 0) text_[length_++] = kBackslash;
        for (size_t i = 0; i < n; ++i) text_[length_++] = name[i];
        text_[length_] = 0;
        return true;
    }
    void Truncate(size_t length) {
        length_ = length;
        text_[length_] = 0;
    }
    size_t Size() const { return length_; }
    const uint8_t* Text() const { return text_; }

private:
    uint8_t* text_;
    size_t length_ = 0;
};

bool IsDot(const uint8_t* name, size_t n) { return n == 1 && name[0] == '.'; }
// DOS takes any name that begins with two periods as the parent directory.
bool IsDotDot(const uint8_t* name, size_t n) { return n >= 2 && name[0] == '.' && name[1] == '.'; }

bool HasWildcardChar(const uint8_t* name, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (name[i] == '*' || name[i] == '?') return true;
    return false;
}

bool HasControlByte(const uint8_t* text) {
    for (; *text != 0; ++text)
        if (*text < 0x20 || *text == 0x7F) return true;
    return false;
}

BuildResult Fail(uint8_t* out, BuildStatus status) {
    out[0] = 0;
    return BuildResult{status, false};
}

// The rewrites DIR needs so that a bare name lists what DOS's DIR lists.
bool ApplyListingRules(ShellSession& s, Builder& b, const uint8_t* typed, size_t typedLength, ShortName name) {
    size_t start = b.Size();
    const uint8_t kAll[] = "????????.???";
    if (typedLength == 0 || (typedLength == 1 && typed[0] == '*')) {
        return b.Append(kAll, sizeof kAll - 1);
    }
    if (typed[0] == '.') {
        ShortName full;
        for (size_t i = 0; i < kNameLength; ++i) full.Put('?');
        for (size_t i = 0; i < name.length && full.length < kShortNameSize; ++i) full.Put(name.text[i]);
        return b.Append(full.text, full.length);
    }
    if (!b.Append(name.text, name.length)) return false;
    if (name.HasPeriod()) return true;
    if (!name.HasWildcard() && ProbePath(s, b.Text()).IsDirectory()) return true;
    b.Truncate(start);
    for (const uint8_t* p = kAll + kNameLength; *p != 0; ++p) name.Put(*p);
    return b.Append(name.text, name.length);
}

}  // namespace

// Settles the drive, then the starting directory, then adds the names one by one in buildBuffer;
// out is written only at the end or by Fail. So name must not lie in buildBuffer, which changes
// while name is still being read.
BuildResult BuildFullPath(ShellSession& s, const uint8_t* name, PathBuffer& out) {
    PathState& p = s.state.paths;
    if (HasControlByte(name)) return Fail(out, BuildStatus::InvalidParameter);

    const uint8_t* rest = name;
    uint8_t drive;
    if (name[0] != 0 && name[1] == ':') {
        drive = AsciiUpper(name[0]);
        rest += 2;
        if (!IsDriveLetter(drive)) return Fail(out, BuildStatus::InvalidDrive);
    } else {
        drive = CurrentDrive(s);
    }

    Builder b(p.buildBuffer);
    if (rest[0] == kBackslash) {
        b.StartAtRoot(drive);
        ++rest;
    } else {
        // D:FOO continues from drive D's current directory, not from its root.
        b.StartAt(DriveCurrentDir(s, drive));
    }

    // Every name but the last: "." stays, ".." goes up, empty names (a
    // doubled backslash) are skipped, others become 8.3 directory names.
    // DOS takes wildcards only in the last name.
    for (;;) {
        size_t n = 0;
        while (rest[n] != 0 && rest[n] != kBackslash) ++n;
        if (rest[n] == 0) break;
        if (IsDotDot(rest, n)) {
            b.Up();
        } else if (n != 0 && !IsDot(rest, n)) {
            // Must come before RewriteName, which would turn "*" into question marks.
            if (HasWildcardChar(rest, n)) return Fail(out, BuildStatus::InvalidParameter);
            ShortName dir = RewriteName(rest, n);
            // "NAME." is the directory NAME.
            if (dir.length > 1 && dir.text[dir.length - 1] == '.') --dir.length;
            if (!b.Append(dir.text, dir.length)) return Fail(out, BuildStatus::InvalidParameter);
        }
        rest += n + 1;
    }

    size_t n = TextLength(rest);
    BuildResult result;
    if (IsDotDot(rest, n)) {
        b.Up();
    } else if (IsDot(rest, n)) {
        // the directory reached
    } else if (p.listingMode) {
        if (!ApplyListingRules(s, b, rest, n, RewriteName(rest, n))) {
            return Fail(out, BuildStatus::InvalidParameter);
        }
    } else if (n != 0) {
        ShortName last = RewriteName(rest, n);
        if (!b.Append(last.text, last.length)) return Fail(out, BuildStatus::InvalidParameter);
    }
    // Tested on the finished text, where a typed "*" and the patterns of the listing rules both
    // show as "?".
    LastName lastName = LastComponent(b.Text());
    for (const uint8_t* c = b.Text() + lastName.offset; *c != 0; ++c) {
        if (*c == '?') result.wildcards = true;
    }
    Copy(out, b.Text(), b.Size());
    return result;
}

}  // namespace kesto
