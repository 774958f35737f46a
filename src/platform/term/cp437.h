// The PC's character set (code page 437) on UTF-8 terminals.
//
// The module's texts are CP437 bytes. A BBS terminal takes them raw; a modern
// terminal gets each byte as the UTF-8 form of its IBM glyph. The controls a
// terminal must still obey (NUL, BEL, BS, TAB, LF, FF, CR, ESC) stay controls;
// every other control position shows its glyph (0x01 is a smiling face), as
// on the PC's screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kesto::term {

// The UTF-8 form of a CP437 byte's character: one to three bytes.
struct Utf8Form {
    uint8_t length = 0;
    std::array<uint8_t, 3> bytes{};
};
extern const std::array<Utf8Form, 256> kCp437Utf8;

// The character a CP437 byte shows.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte showing this character: ASCII as itself, a glyph as its
// byte; nothing for characters CP437 lacks and for the glyphs of the kept
// controls (typing an arrow must not make an ESC).
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// Keys typed on a UTF-8 terminal, turned into CP437 bytes. ASCII passes, a
// character with a CP437 glyph becomes that byte, anything else (malformed
// UTF-8, overlong forms, characters CP437 lacks) is dropped. A sequence split
// across packets is held until its last byte comes.
class Utf8KeyDecoder {
public:
    void Feed(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);

private:
    void Start(uint8_t byte, std::vector<uint8_t>& out);

    char32_t codePoint_ = 0;
    uint8_t needed_ = 0;  // continuation bytes still to come
    uint8_t low_ = 0x80;  // allowed range of the next continuation byte
    uint8_t high_ = 0xBF;
};

}  // namespace kesto::term
