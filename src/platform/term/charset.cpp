/*
 * Decides which character set a terminal gets and passes its keys on as CP437 bytes. A fixed
 * setting wins outright; otherwise the terminal type is lowered and compared with an ordered list
 * of patterns, with UTF-8 as the fallback. Typed bytes are then either copied or run through a
 * decoder that keeps state between calls.
 */
#include "platform/term/charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace kesto::term {
namespace {

// Names are written in lower case because they are compared with a lowered terminal type; a
// capital here would never match.
struct TerminalRule {
    std::string_view name;  // a trailing '*' matches any rest
    Charset charset;
};

// The first rule that matches decides; names none of them match get UTF-8.
constexpr std::array<TerminalRule, 18> kTerminalRules = {{
    {"ansi*", Charset::Cp437},  // ansi, ansi-bbs, ansi-color ...
    {"syncterm*", Charset::Cp437},
    {"pcansi*", Charset::Cp437},
    {"pc-ansi*", Charset::Cp437},
    {"scoansi*", Charset::Cp437},
    {"ibm-pc*", Charset::Cp437},
    {"ibmpc*", Charset::Cp437},
    {"cp437", Charset::Cp437},
    {"xterm*", Charset::Utf8},
    {"linux", Charset::Utf8},
    {"screen*", Charset::Utf8},
    {"tmux*", Charset::Utf8},
    {"vt1*", Charset::Utf8},
    {"vt2*", Charset::Utf8},
    {"vt3*", Charset::Utf8},
    {"dec-vt*", Charset::Utf8},
    {"rxvt*", Charset::Utf8},
    {"putty*", Charset::Utf8},
}};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, hence the cast for bytes from
    // 0x80 up.
    std::ranges::transform(lower, lower.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

bool Matches(std::string_view rule, std::string_view name) {
    // The rest may be empty, so "ansi*" matches "ansi" as well as "ansi-bbs".
    if (rule.ends_with('*')) return name.starts_with(rule.substr(0, rule.size() - 1));
    return name == rule;
}

}  // namespace

// "XTerm-256color" becomes "xterm-256color", passes the CP437 rules and stops at "xterm*".
Charset CharsetForTerminalType(std::string_view terminalType) {
    const std::string name = Lower(terminalType);
    for (const TerminalRule& rule : kTerminalRules) {
        if (Matches(rule.name, name)) return rule.charset;
    }
    return Charset::Utf8;
}

Charset ChooseCharset(CharsetSetting setting, std::optional<std::string_view> terminalType) {
    switch (setting) {
        case CharsetSetting::Cp437: return Charset::Cp437;
        case CharsetSetting::Utf8: return Charset::Utf8;
        case CharsetSetting::Auto: break;
    }
    return terminalType ? CharsetForTerminalType(*terminalType) : Charset::Utf8;
}

std::optional<CharsetSetting> ParseCharsetSetting(std::string_view text) {
    // Only case is evened out: surrounding blanks make the text unknown and give nullopt.
    const std::string name = Lower(text);
    if (name == "auto") return CharsetSetting::Auto;
    if (name == "cp437") return CharsetSetting::Cp437;
    if (name == "utf-8" || name == "utf8") return CharsetSetting::Utf8;
    return std::nullopt;
}

void LineCharset::FromTerminal(std::span<const uint8_t> keys, std::vector<uint8_t>& out) {
    if (charset_ == Charset::Cp437) {
        out.insert(out.end(), keys.begin(), keys.end());
    } else {
        // An unfinished sequence stays in the decoder, so one line's packets must go through the
        // same object in order of arrival.
        decoder_.Feed(keys, out);
    }
}

}  // namespace kesto::term
