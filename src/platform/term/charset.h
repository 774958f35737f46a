// Which character set a line's terminal gets, and the translation both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/term/cp437.h"

namespace kesto::term {

enum class Charset : uint8_t {
    Cp437,  // bytes go raw, as BBS terminals expect
    Utf8,   // CP437 translated to UTF-8 for modern terminals
};

enum class CharsetSetting : uint8_t { Auto, Cp437, Utf8 };

// The character set a terminal type calls for: the PC's ANSI terminals get
// CP437, everything else (xterm, linux, screen, unknown names) UTF-8.
// Case does not matter.
Charset CharsetForTerminalType(std::string_view terminalType);

// The setting, or when it is Auto the terminal type's; UTF-8 when the type
// is not known.
Charset ChooseCharset(CharsetSetting setting, std::optional<std::string_view> terminalType);

// "auto", "cp437" or "utf-8" (also "utf8"), in any case.
std::optional<CharsetSetting> ParseCharsetSetting(std::string_view text);

// One line's character set, and its translation of keys (output is
// translated by AppendEncodedText).
class LineCharset {
public:
    explicit LineCharset(Charset charset) : charset_(charset) {}

    Charset Which() const { return charset_; }
    void FromTerminal(std::span<const uint8_t> keys, std::vector<uint8_t>& out);

private:
    Charset charset_;
    Utf8KeyDecoder decoder_;
};

}  // namespace kesto::term
