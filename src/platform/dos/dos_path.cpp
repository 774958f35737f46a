/*
 * Turns the ASCIIZ path a caller passes into a drive, a list of parsed directory names and an
 * unparsed last name. PlainName later parses that last name for functions that take no wildcards.
 * The text is read lexically; no drive or directory is looked up here.
 */
#include "platform/dos/dos_path.h"

#include <string_view>

#include "platform/memory/ascii.h"

namespace kesto::dos {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

Result<DosPath> ParseDosPath(const uint8_t* text, uint8_t currentDrive) {
    if (text == nullptr) return DosError::PathNotFound;
    size_t length = TextLength(text, kMaxPathBytes);
    if (length == kMaxPathBytes || length == 0) return DosError::PathNotFound;

    DosPath path;
    path.drive = currentDrive;
    std::string_view rest(reinterpret_cast<const char*>(text), length);
    if (rest.size() >= 2 && rest[1] == ':') {
        char letter = rest[0];
        letter = AsciiUpper(letter);
        if (letter < 'A' || letter > 'Z') return DosError::InvalidDrive;
        path.drive = static_cast<uint8_t>(letter - 'A');
        rest.remove_prefix(2);
    }
    // Every drive's current directory is its root, so a relative path starts
    // there as an absolute one does.
    if (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::string_view component = rest.substr(0, end);
        bool isLast = end == rest.size();
        // The separator goes with its component: in "C:\A\..\B\F.TXT", A is pushed, then popped by
        // "..", B is pushed, and F.TXT stays as the last name.
        rest.remove_prefix(isLast ? end : end + 1);
        bool endsInSeparator = !isLast && rest.empty();
        // Two separators in a row end up here; a single trailing one does not, as the loop stops
        // once nothing is left.
        if (component.empty()) return DosError::PathNotFound;
        if (component == ".") continue;
        if (component == "..") {
            if (!path.directories.empty()) path.directories.pop_back();
            continue;
        }
        if (isLast) {
            path.last = std::string(component);
            break;
        }
        std::optional<Name83> name = ParseName(component);
        if (!name) return DosError::PathNotFound;
        path.directories.push_back(*name);
        if (endsInSeparator) break;
    }
    return path;
}

Result<Name83> PlainName(const std::string& last, DosError ifWildcards) {
    // Checked before parsing, since ParseName refuses wildcards too and the caller's own error
    // would be lost.
    if (last.find_first_of("?*") != std::string::npos) return ifWildcards;
    std::optional<Name83> name = ParseName(last);
    if (!name) return DosError::PathNotFound;
    return *name;
}

}  // namespace kesto::dos
