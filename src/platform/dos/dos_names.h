// DOS names in 8.3 form: parsing what a caller typed, wildcard patterns and
// matching, device names, and the 8.3 names and aliases that host names get.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesto::dos {

// A name as directory entries and FCBs hold it: 8 name and 3 extension
// characters, blank-padded, upper case; "?" stands for any character.
struct Name83 {
    std::array<char, 11> chars{};

    static Name83 Blank();
    static Name83 Dot();
    static Name83 DotDot();

    // "NAME.EXT", or "NAME" without an extension.
    std::string Text() const;
    // Whether text is this name's Text(); with ignoreCase, text may differ
    // in the case of its letters.
    bool Spells(std::string_view text, bool ignoreCase) const;
    std::string_view Base() const;       // the name part without its blanks
    std::string_view Extension() const;  // the extension without its blanks
    bool HasWildcards() const;

    friend bool operator==(const Name83&, const Name83&) = default;
};

struct Name83Hash {
    size_t operator()(const Name83& name) const;
};

// A character DOS accepts in a file name (either case).
bool IsNameChar(uint8_t c);

// A plain 8.3 name as a caller writes it: 1-8 name characters, optionally a
// period and 0-3 extension characters; letters are upper-cased. Nothing else
// (no wildcards, no names beginning with a period, no long names).
std::optional<Name83> ParseName(std::string_view text);

// A search pattern: as ParseName, but "?" stands for any character and "*"
// fills the rest of the name or extension with "?", as DOS does.
std::optional<Name83> ParsePattern(std::string_view text);

// The pattern of a find-first: as ParsePattern, but a name or extension
// longer than 8 or 3 characters is cut to that length, as DOS does when it
// parses a search.
std::optional<Name83> ParseSearchPattern(std::string_view text);

// DOS matching: "?" matches any character, blanks included.
bool Matches(const Name83& pattern, const Name83& name);

// CON, PRN, AUX, NUL, COM1-4, LPT1-4 and CLOCK$, with any extension: names
// that stand for devices in every directory.
bool IsDeviceName(const Name83& name);

// The DOS name of a host name that already is a valid 8.3 name (in either
// case, spelled exactly as its DOS text) and no device name.
std::optional<Name83> HostNameAs83(std::string_view hostName);

// Host names that DOS must never see: those with a backslash, a control byte
// or nothing left to build a name from. own: HostNameAs83(hostName).
bool IsHiddenHostName(std::string_view hostName, const std::optional<Name83>& own);

// What an alias is built from: the host name's characters made valid (upper
// case, invalid characters as "_"), name part and extension.
struct AliasBasis {
    std::string name;
    std::string extension;
};
std::optional<AliasBasis> AliasBasisFor(std::string_view hostName);

// NAME~n.EXT from a basis: the name part shortened so that "~n" fits the
// eight places. Nothing when n does not fit.
std::optional<Name83> MakeAlias(const AliasBasis& basis, uint32_t n);

}  // namespace kesto::dos
