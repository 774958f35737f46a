// CP437 on UTF-8 terminals: the glyph table, and keys typed back.
#include "platform/term/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/term/text_encoder.h"
#include "term/telnet_bytes.h"

namespace kesto::term {
namespace {

using testing::Bytes;
using testing::Text;

// Bytes a terminal has to act on, such as bell, line feed and escape, so they are sent as
// themselves and not as glyphs. The tests below divide the 256 byte values by this list.
constexpr uint8_t kKeptControls[] = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1B};

bool IsKeptControl(int byte) {
    for (uint8_t kept : kKeptControls) {
        if (kept == byte) return true;
    }
    return false;
}

// Cuts the stored form to its length, so unused room at the end of the array stays out of the
// comparison.
Bytes Utf8Of(uint8_t byte) {
    const Utf8Form& form = kCp437Utf8[byte];
    return Bytes(form.bytes.begin(), form.bytes.begin() + form.length);
}

TEST(Cp437, BytesShowTheirIbmGlyphs) {
    struct Row {
        const char* name;
        uint8_t byte;
        char32_t character;
        const char* utf8;
    };
    // Several rows sit at an edge: 0x0B lies between two kept controls, 0x1A just before escape,
    // and 0x7F and 0x80 on either side of the ASCII limit. A table shifted by one entry fails
    // here.
    const Row rows[] = {
        {"smiling face", 0x01, U'\u263A', "\u263A"},
        {"black smiling face", 0x02, U'\u263B', "\u263B"},
        {"vertical tab shows male sign", 0x0B, U'\u2642', "\u2642"},
        {"right-pointing pointer", 0x10, U'\u25BA', "\u25BA"},
        {"escape position next to it", 0x1A, U'\u2192', "\u2192"},
        {"last control position", 0x1F, U'\u25BC', "\u25BC"},
        {"space", 0x20, U' ', " "},
        {"tilde", 0x7E, U'~', "~"},
        {"delete shows a house", 0x7F, U'\u2302', "\u2302"},
        {"C cedilla", 0x80, U'\u00C7', "\u00C7"},
        {"peseta", 0x9E, U'\u20A7', "\u20A7"},
        {"light shade", 0xB0, U'\u2591', "\u2591"},
        {"box double down and right", 0xC9, U'\u2554', "\u2554"},
        {"full block", 0xDB, U'\u2588', "\u2588"},
        {"sharp s", 0xE1, U'\u00DF', "\u00DF"},
        {"no-break space", 0xFF, U'\u00A0', "\u00A0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Cp437ToUnicode(row.byte), row.character);
        EXPECT_EQ(Utf8Of(row.byte), Text(row.utf8));
    }
}

TEST(Cp437, ControlsTerminalsObeyStayControls) {
    for (uint8_t byte : kKeptControls) {
        SCOPED_TRACE(int{byte});
        EXPECT_EQ(Utf8Of(byte), Bytes{byte});
    }
}

// The remaining 248 bytes each have to return to themselves, which also proves that no two of them
// share a character.
TEST(Cp437, EveryOtherByteComesBackFromItsCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        // The glyphs of these bytes do not lead back: typing U+2190, the glyph of 0x1B, must give
        // no key, as the decoder's table below checks.
        if (IsKeptControl(byte)) continue;
        SCOPED_TRACE(byte);
        const char32_t character = Cp437ToUnicode(static_cast<uint8_t>(byte));
        EXPECT_EQ(UnicodeToCp437(character), byte);
        // And through the key path, as a UTF-8 terminal would send it.
        Utf8KeyDecoder decoder;
        Bytes keys;
        // The decoder is new for each byte, so a sequence left unfinished by one cannot spoil the
        // next.
        decoder.Feed(Utf8Of(static_cast<uint8_t>(byte)), keys);
        EXPECT_EQ(keys, Bytes{static_cast<uint8_t>(byte)});
    }
}

// The upper half is the code page everyone agrees on; the system's converter
// is a second opinion on it.
TEST(Cp437, UpperHalfAgreesWithTheSystemConverter) {
    // The target encoding comes first, then the source. Failure is reported as -1 cast to the
    // handle type, not as null.
    iconv_t converter = iconv_open("UTF-8", "CP437");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    for (int byte = 0x80; byte < 0x100; ++byte) {
        SCOPED_TRACE(byte);
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        // iconv moves both pointers and lowers both counts as it works, so it gets copies.
        // Afterwards outAt points just past the last byte written, which is where the expected
        // bytes end.
        char* inAt = in;
        char* outAt = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inAt, &inLeft, &outAt, &outLeft), static_cast<size_t>(-1));
        const Bytes expected(out, outAt);
        EXPECT_EQ(Utf8Of(static_cast<uint8_t>(byte)), expected);
    }
    iconv_close(converter);
}

TEST(Cp437, TextTranslatesByteForByte) {
    ByteBuffer out;
    // Already in the buffer before the call, to show that AppendEncodedText adds to it and does
    // not start it afresh.
    out.Append(Text("<"));
    // The escape sequence and line end pass unchanged, while the three box bytes and 0x01 grow to
    // three bytes each: 10 bytes in, 18 out.
    AppendEncodedText(Text("\x1b[1m\xc9\xcd\xbb\r\n\x01"), {.charset = Charset::Utf8, .clear = ScreenClear::FormFeed},
                      out);
    EXPECT_EQ(Bytes(out.data(), out.data() + out.size()), Text("<\x1b[1m\u2554\u2550\u2557\r\n\u263A"));
}

TEST(Utf8KeyDecoder, TurnsTypedCharactersIntoCp437) {
    struct Row {
        const char* name;
        std::vector<Bytes> packets;
        Bytes keys;
    };
    // A character with no CP437 byte vanishes without a substitute. A byte that breaks a sequence
    // is still read for itself: in E2 C3 A9 the E2 is dropped and C3 A9 gives 0x82, and in E2 94 a
    // 80 the letter stays while the 80 after it belongs to nothing. The row of 10000 stray bytes
    // checks that they do not stop the next character from being read.
    const Row rows[] = {
        {"ASCII and controls pass", {Text("a\x1b[A\x7f\r\x03")}, Text("a\x1b[A\x7f\r\x03")},
        {"accented letters", {Text("\u00e9\u00c7\u00fc")}, {0x82, 0x80, 0x81}},
        {"box drawing", {Text("\u2500\u2502")}, {0xC4, 0xB3}},
        {"split across packets", {{0xE2}, {0x94}, {0x80, 'x'}}, {0xC4, 'x'}},
        {"character CP437 lacks", {Text("a\u20ACb")}, Text("ab")},
        {"four-byte character", {Text("a\U0001F600b")}, Text("ab")},
        {"glyph of a kept control is not that control", {Text("\u2190\u25D8\u266A")}, {}},
        {"overlong NUL", {{0xC0, 0x80, 'a'}}, Text("a")},
        {"overlong slash", {{0xE0, 0x80, 0xAF, 'a'}}, Text("a")},
        {"surrogate", {{0xED, 0xA0, 0x80, 'a'}}, Text("a")},
        {"beyond U+10FFFF", {{0xF4, 0x90, 0x80, 0x80, 'a'}}, Text("a")},
        {"bytes that start nothing", {{0x80, 0xBF, 0xF5, 0xFF, 'a'}}, Text("a")},
        {"sequence broken by ASCII", {{0xE2, 0x94, 'a', 0x80}}, Text("a")},
        {"sequence broken by a new start", {{0xE2, 0xC3, 0xA9}}, {0x82}},
        {"held bytes stay bounded", {Bytes(10000, 0xBF), Text("\u00e9")}, {0x82}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Utf8KeyDecoder decoder;
        Bytes keys;
        // One decoder takes all packets of a row, since E2, 94 and 80 arriving apart must still
        // make a single 0xC4.
        for (const Bytes& packet : row.packets) decoder.Feed(packet, keys);
        EXPECT_EQ(keys, row.keys);
    }
}

}  // namespace
}  // namespace kesto::term
