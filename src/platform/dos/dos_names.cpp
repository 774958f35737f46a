#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/replace_temporaries.h"
#include "platform/memory/ascii.h"

namespace kesto::dos {

namespace {

constexpr size_t kNameLength = 8;
constexpr size_t kExtensionLength = 3;

std::string_view Trimmed(const char* chars, size_t length) {
    while (length > 0 && chars[length - 1] == ' ') --length;
    return std::string_view(chars, length);
}

// What a part longer than its field does.
enum class Overlong : uint8_t { Refused, Cut };

// Copies one part of a name or pattern into its blank-padded field. A "*"
// (patterns only) fills the rest of the field with "?" and the characters
// after it are ignored, as DOS does. DOS cuts a search pattern's over-long
// part to its field (ABCDEFGHIJ.TXTX searches for ABCDEFGH.TXT).
bool FillField(std::string_view part, char* field, size_t width, bool pattern, Overlong overlong) {
    size_t out = 0;
    for (size_t i = 0; i < part.size(); ++i) {
        char c = part[i];
        if (pattern && c == '*') {
            while (out < width) field[out++] = '?';
            for (size_t j = i + 1; j < part.size(); ++j) {
                auto rest = static_cast<uint8_t>(part[j]);
                if (!IsNameChar(rest) && rest != '?' && rest != '*') return false;
            }
            return true;
        }
        bool valid = IsNameChar(static_cast<uint8_t>(c)) || (pattern && c == '?');
        if (!valid || (out == width && overlong == Overlong::Refused)) return false;
        if (out < width) field[out++] = AsciiUpper(c);
    }
    return true;
}

std::optional<Name83> Parse(std::string_view text, bool pattern, Overlong overlong = Overlong::Refused) {
    if (text.empty() || text.front() == '.') return std::nullopt;
    size_t dot = text.find('.');
    std::string_view base = text.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (extension.find('.') != std::string_view::npos) return std::nullopt;
    Name83 name = Name83::Blank();
    if (!FillField(base, name.chars.data(), kNameLength, pattern, overlong)) return std::nullopt;
    if (!FillField(extension, name.chars.data() + kNameLength, kExtensionLength, pattern, overlong)) {
        return std::nullopt;
    }
    return name;
}

char AliasChar(char c) {
    if (IsNameChar(static_cast<uint8_t>(c))) return AsciiUpper(c);
    return '_';
}

std::string Sanitized(std::string_view part, size_t limit) {
    std::string out;
    for (char c : part) {
        if (c == ' ' || c == '.') continue;
        if (out.size() == limit) break;
        out += AliasChar(c);
    }
    return out;
}

}  // namespace

Name83 Name83::Blank() {
    Name83 name;
    name.chars.fill(' ');
    return name;
}

Name83 Name83::Dot() {
    Name83 name = Blank();
    name.chars[0] = '.';
    return name;
}

Name83 Name83::DotDot() {
    Name83 name = Blank();
    name.chars[0] = '.';
    name.chars[1] = '.';
    return name;
}

std::string_view Name83::Base() const { return Trimmed(chars.data(), kNameLength); }

std::string_view Name83::Extension() const { return Trimmed(chars.data() + kNameLength, kExtensionLength); }

std::string Name83::Text() const {
    std::string text(Base());
    std::string_view extension = Extension();
    if (!extension.empty()) {
        text += '.';
        text += extension;
    }
    return text;
}

// Compared part by part, without building the text: this runs for every
// entry of every directory read.
bool Name83::Spells(std::string_view text, bool ignoreCase) const {
    std::string_view base = Base();
    std::string_view extension = Extension();
    size_t length = base.size() + (extension.empty() ? 0 : 1 + extension.size());
    if (text.size() != length) return false;
    auto same = [ignoreCase](std::string_view part, std::string_view host) {
        for (size_t i = 0; i < part.size(); ++i) {
            if (part[i] != (ignoreCase ? AsciiUpper(host[i]) : host[i])) return false;
        }
        return true;
    };
    if (!same(base, text.substr(0, base.size()))) return false;
    if (extension.empty()) return true;
    return text[base.size()] == '.' && same(extension, text.substr(base.size() + 1));
}

bool Name83::HasWildcards() const { return std::find(chars.begin(), chars.end(), '?') != chars.end(); }

// The eleven bytes as two words, mixed so that every bit of the name
// reaches the low bits a table indexes by.
size_t Name83Hash::operator()(const Name83& name) const {
    uint64_t head = 0;
    uint64_t tail = 0;
    std::memcpy(&head, name.chars.data(), sizeof head);
    std::memcpy(&tail, name.chars.data() + sizeof head, name.chars.size() - sizeof head);
    uint64_t hash = (head ^ (tail << 40 | tail)) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
}

bool IsNameChar(uint8_t c) {
    static constexpr auto kNameChars = [] {
        std::array<bool, 256> table{};
        for (int b = 0; b < 256; ++b) {
            table[b] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
        }
        for (char b : std::string_view("!#$%&'()-@^_`{}~")) table[static_cast<uint8_t>(b)] = true;
        return table;
    }();
    return kNameChars[c];
}

std::optional<Name83> ParseName(std::string_view text) { return Parse(text, false); }

std::optional<Name83> ParsePattern(std::string_view text) { return Parse(text, true); }

std::optional<Name83> ParseSearchPattern(std::string_view text) { return Parse(text, true, Overlong::Cut); }

bool Matches(const Name83& pattern, const Name83& name) {
    for (size_t i = 0; i < pattern.chars.size(); ++i) {
        if (pattern.chars[i] != '?' && pattern.chars[i] != name.chars[i]) return false;
    }
    return true;
}

bool IsDeviceName(const Name83& name) {
    static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",  "COM3",
                                                    "COM4", "LPT1", "LPT2", "LPT3", "LPT4", "CLOCK$"};
    std::string_view base = name.Base();
    // Every device name has three to six letters and starts with one of
    // these: most names are ruled out without the table.
    if (base.size() < 3 || base.size() > 6 || std::strchr("ACLNP", base[0]) == nullptr) return false;
    return std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices);
}

// In one pass over the host name, without building strings: this runs for
// every entry of every directory read. The same names as ParseName gives
// when it reads them back exactly, upper case aside.
std::optional<Name83> HostNameAs83(std::string_view hostName) {
    if (hostName.empty() || hostName.size() > kNameLength + 1 + kExtensionLength) return std::nullopt;
    Name83 name = Name83::Blank();
    size_t dot = std::string_view::npos;
    size_t out = 0;
    for (size_t i = 0; i < hostName.size(); ++i) {
        char c = hostName[i];
        if (c == '.') {
            // One period, after one to eight name characters.
            if (dot != std::string_view::npos || i == 0 || i > kNameLength) return std::nullopt;
            dot = i;
            out = kNameLength;
            continue;
        }
        if (!IsNameChar(static_cast<uint8_t>(c))) return std::nullopt;
        if (dot == std::string_view::npos ? i >= kNameLength : i - dot > kExtensionLength) return std::nullopt;
        name.chars[out++] = AsciiUpper(c);
    }
    // A trailing period is not part of any DOS name's text.
    if (dot == hostName.size() - 1 || IsDeviceName(name)) return std::nullopt;
    return name;
}

bool IsHiddenHostName(std::string_view hostName, const std::optional<Name83>& own) {
    if (IsReplaceTemporaryName(hostName)) return true;
    // An 8.3 name holds name characters only.
    if (own) return false;
    for (char c : hostName) {
        auto byte = static_cast<uint8_t>(c);
        if (byte == '\\' || byte < 0x20 || byte == 0x7F) return true;
    }
    return !AliasBasisFor(hostName);
}

std::optional<AliasBasis> AliasBasisFor(std::string_view hostName) {
    size_t start = hostName.find_first_not_of('.');
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view rest = hostName.substr(start);
    size_t dot = rest.rfind('.');
    std::string_view base = rest.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    AliasBasis basis{Sanitized(base, kNameLength), Sanitized(extension, kExtensionLength)};
    if (basis.name.empty() && basis.extension.empty()) return std::nullopt;
    if (basis.name.empty()) basis.name.push_back('_');
    return basis;
}

std::optional<Name83> MakeAlias(const AliasBasis& basis, uint32_t n) {
    std::string digits = std::to_string(n);
    if (n == 0 || digits.size() + 1 >= kNameLength) return std::nullopt;
    size_t keep = std::min(basis.name.size(), kNameLength - 1 - digits.size());
    Name83 name = Name83::Blank();
    auto out = std::copy_n(basis.name.begin(), keep, name.chars.begin());
    *out++ = '~';
    std::copy(digits.begin(), digits.end(), out);
    size_t extension = std::min(basis.extension.size(), kExtensionLength);
    std::copy_n(basis.extension.begin(), extension, name.chars.begin() + kNameLength);
    return name;
}

}  // namespace kesto::dos
