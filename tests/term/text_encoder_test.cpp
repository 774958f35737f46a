// Module text as each kind of terminal gets it.
#include "platform/term/text_encoder.h"

#include <gtest/gtest.h>

#include "term/telnet_bytes.h"

namespace kesto::term {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::Text;

Bytes Encoded(const Bytes& text, const TextEncoding& encoding) {
    ByteBuffer out;
    out.Append(Text("old"));
    AppendEncodedText(text, encoding, out);
    return Bytes(out.data() + 3, out.data() + out.size());
}

constexpr TextEncoding kModern{.charset = Charset::Utf8, .clear = ScreenClear::Ansi};
constexpr TextEncoding kBbs{.charset = Charset::Cp437, .clear = ScreenClear::FormFeed};
constexpr TextEncoding kTelnetModern{
    .charset = Charset::Utf8, .clear = ScreenClear::Ansi, .doubleIac = true, .bareCrNul = true};
constexpr TextEncoding kTelnetBbs{
    .charset = Charset::Cp437, .clear = ScreenClear::FormFeed, .doubleIac = true, .bareCrNul = true};
constexpr TextEncoding kTelnetBinaryBbs{.charset = Charset::Cp437, .clear = ScreenClear::FormFeed, .doubleIac = true};

TEST(TextEncoder, EachTerminalGetsItsBytes) {
    struct Row {
        const char* what;
        Bytes text;
        TextEncoding encoding;
        Bytes expected;
    };
    const Row rows[] = {
        {"glyphs in UTF-8", Text("\x01\xb0\x1b[m"), kModern, Text("\u263A\u2591\x1b[m")},
        {"glyphs raw", Text("\x01\xb0\x1b[m"), kBbs, Text("\x01\xb0\x1b[m")},
        {"the kept controls stay", Text("\a\b\t\n\r\x1b\x7f"), kModern, Text("\a\b\t\n\r\x1b\u2302")},
        {"form feed cleared the ANSI way", Text("a\fb\f"), kModern, Text("a\x1b[2J\x1b[Hb\x1b[2J\x1b[H")},
        {"form feed kept", Text("a\fb\f"), kBbs, Text("a\fb\f")},
        {"0xFF doubled raw",
         Text("\xff"
              "a\xff"),
         kTelnetBbs,
         Text("\xff\xff"
              "a\xff\xff")},
        {"0xFF in UTF-8 is no IAC", Text("\xff"), kTelnetModern, Text("\u00A0")},
        {"0xFF alone off telnet", Text("\xff"), kBbs, Text("\xff")},
        {"bare CR gets NUL", Text("a\rb\r"), kTelnetModern, Bytes{'a', '\r', 0, 'b', '\r', 0}},
        {"CR LF stays", Text("a\r\nb"), kTelnetBbs, Text("a\r\nb")},
        {"CR before a clear", Text("\r\f"), kTelnetModern, Cat({Bytes{'\r', 0}, Text("\x1b[2J\x1b[H")})},
        {"binary telnet keeps a bare CR", Text("a\r"), kTelnetBinaryBbs, Text("a\r")},
        {"off telnet a bare CR stays", Text("a\r"), kModern, Text("a\r")},
        {"nothing", Text(""), kTelnetModern, Text("")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Encoded(row.text, row.encoding), row.expected) << row.what;
    }
}

// The whole text encodes as its bytes one by one would: the block-at-a-time
// path finds every stop wherever it falls, in texts longer than one block.
TEST(TextEncoder, BlocksGiveWhatBytesGive) {
    const TextEncoding encodings[] = {kModern, kBbs, kTelnetBinaryBbs};
    for (const TextEncoding& encoding : encodings) {
        for (size_t length : {15u, 16u, 17u, 31u, 33u, 80u, 300u}) {
            for (size_t at = 0; at < length; at += 7) {
                for (uint8_t stop : {uint8_t{0x00}, uint8_t{'\r'}, uint8_t{0x0C}, uint8_t{0x7F}, uint8_t{0x80},
                                     uint8_t{0xC9}, uint8_t{0xFF}}) {
                    Bytes text(length, 'x');
                    text[at] = stop;
                    text[length - 1] = 'z';
                    Bytes one;
                    for (uint8_t byte : text) {
                        Bytes b = Encoded({byte}, encoding);
                        one.insert(one.end(), b.begin(), b.end());
                    }
                    EXPECT_EQ(Encoded(text, encoding), one) << "length " << length << " stop at " << at;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kesto::term
