// Module text as each kind of terminal gets it.
#include "platform/term/text_encoder.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "term/telnet_bytes.h"

namespace kesto::term {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::Text;
using namespace std::literals;

// The buffer starts with three bytes of other text, so encoding has to append at an offset other
// than zero. Only what follows those three bytes is returned.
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
// Once binary output is agreed on telnet, a bare CR goes out without NUL, but 0xFF must still be
// doubled, so only one of the two telnet flags is set.
constexpr TextEncoding kTelnetBinaryBbs{.charset = Charset::Cp437, .clear = ScreenClear::FormFeed, .doubleIac = true};

TEST(TextEncoder, EachTerminalGetsItsBytes) {
    struct Row {
        const char* what;
        Bytes text;
        TextEncoding encoding;
        Bytes expected;
    };
    // The kept controls pass through, while other low bytes such as 0x01 are glyphs. 0xFF as UTF-8
    // is C2 A0, which holds no 0xFF to double. In "CR before a clear" the form feed turns into an
    // escape sequence, so the CR is bare and its NUL goes before that sequence. Literals are split
    // after "\xff" because the 'a' would otherwise be read as another hex digit.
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
        // Lengths lie just below, at and above 16 and 32, then well beyond. Steps of 7 share no
        // factor with 16, so in the 300-byte texts the stop falls on each offset modulo 16.
        for (size_t length : {15u, 16u, 17u, 31u, 33u, 80u, 300u}) {
            for (size_t at = 0; at < length; at += 7) {
                for (uint8_t stop : {uint8_t{0x00}, uint8_t{'\r'}, uint8_t{0x0C}, uint8_t{0x7F}, uint8_t{0x80},
                                     uint8_t{0xC9}, uint8_t{0xFF}}) {
                    Bytes text(length, 'x');
                    text[at] = stop;
                    // Set after the stop, so at length 15 with the stop at 14 the 'z' replaces it
                    // and that text is plain throughout.
                    text[length - 1] = 'z';
                    Bytes one;
                    // Encoding single bytes is a fair reference only because no CR here is
                    // followed by LF; that pair would encode differently when taken apart.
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

// A limit of 0 stands for the whole text, so this helper can't ask for a limit of zero bytes.
Bytes Printed(const Bytes& text, bool lineFeeds, const TextEncoding& encoding, size_t limit = 0) {
    ByteBuffer out;
    out.Append(Text("old"));
    const bool ended = AppendPrintedText(text.data(), limit != 0 ? limit : text.size(), lineFeeds, encoding, out);
    // The marker makes a missing end byte visible in the result and still shows what was appended.
    // For "abc" the marker stands alone, so text without an end adds nothing to the buffer.
    if (!ended) return Cat({Text("(no end)"), Bytes(out.data() + 3, out.data() + out.size())});
    return Bytes(out.data() + 3, out.data() + out.size());
}

constexpr TextEncoding kRaw{.charset = Charset::Cp437, .clear = ScreenClear::FormFeed};

TEST(TextEncoder, PrintedTextEndsAtItsEndByte) {
    struct Row {
        const char* what;
        Bytes text;
        bool lineFeeds;
        TextEncoding encoding;
        Bytes expected;
    };
    // 0x00 ends the text with a line end and 0x80 without one. With line feeds each CR becomes CR
    // LF, so "Hi", CR, 0x00 gives two line ends. A backspace is sent as backspace, space,
    // backspace to wipe the character. On telnet the NUL is decided on the final output: a CR that
    // gains or already has an LF needs none. The sv suffix keeps the 0x00 that a plain C string
    // would stop at.
    const Row rows[] = {
        {"a message ends the line", Text("Hi\r\0after"sv), true, kRaw, Text("Hi\r\n\r\n")},
        {"a prompt leaves it open",
         Text("Name? \x80"
              "after"),
         true, kRaw, Text("Name? ")},
        {"without line feeds a CR alone", Text("a\rb\0"sv), false, kRaw, Text("a\rb\r")},
        {"a backspace erases", Text("ab\b\x80"), true, kRaw, Text("ab\b \b")},
        {"telnet: CR LF needs no NUL", Text("a\r\x80"), true, kTelnetBbs, Text("a\r\n")},
        {"a line's CR without line feeds", Text("ab\r\x80"), false, kRaw, Text("ab\r")},
        {"telnet: a line's bare CR", Text("ab\r\x80"), false, kTelnetBbs, Bytes{'a', 'b', '\r', 0}},
        {"telnet: a bare CR gets one", Text("a\r\0"sv), false, kTelnetBbs, Bytes{'a', '\r', 0, '\r', 0}},
        {"telnet: a CR before a typed LF", Text("a\r\nb\x80"), false, kTelnetBbs, Text("a\r\nb")},
        {"encoded as it goes", Text("\xc9\f\x80"), true, kModern, Text("\u2554\x1b[2J\x1b[H")},
        {"an empty message", Text("\0"sv), true, kModern, Text("\r\n")},
        {"no end byte", Text("abc"), true, kModern, Text("(no end)")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Printed(row.text, row.lineFeeds, row.encoding), row.expected) << row.what;
    }
    // The limit is where reading stops, even mid-text and past a piece.
    Bytes longText(600, 'x');
    // The end byte has index 600, so a limit of 600 just misses it and 601 just takes it in.
    longText.push_back(0x80);
    EXPECT_EQ(Printed(longText, true, kModern, 600), Text("(no end)"));
    EXPECT_EQ(Printed(longText, true, kModern, 601), Bytes(600, 'x'));
    // A line longer than a piece still gets its line end.
    Bytes longLine = Text(std::string(600, 'y') + "\r\x80");
    EXPECT_EQ(Printed(longLine, true, kModern), Text(std::string(600, 'y') + "\r\n"));
}

// A line printed from a large buffer, where the short way for a plain line
// may read ahead, comes out as the general way gives it: its CR anywhere in a
// block or at a block's end (the 0x80 then in the next), followed by the
// 0x80 or not, and lines longer than the short way looks.
TEST(TextEncoder, PlainLinesAsTheGeneralWayGivesThem) {
    for (const TextEncoding& encoding : {kModern, kTelnetBbs, kTelnetBinaryBbs}) {
        for (bool lineFeeds : {true, false}) {
            // The length is also the index of the CR. At 15 it is the last byte of a 16-byte block
            // and the byte after it starts the next one; at 14 both share a block. 255 to 257 do
            // the same around 256.
            for (size_t length : {0u, 1u, 14u, 15u, 16u, 31u, 47u, 78u, 255u, 256u, 257u, 300u}) {
                // 0x80 ends the text right after the CR, 0x00 adds a second line end, and 'x' is
                // more text, so the CR isn't the end of the line's output.
                for (uint8_t after : {uint8_t{0x80}, uint8_t{0x00}, uint8_t{'x'}}) {
                    // The buffer runs far past the longest line, leaving room to read ahead.
                    // Reading beyond the end byte must not show: a 'q' in the output would differ
                    // from the general result.
                    Bytes text(2400, 'q');
                    std::fill_n(text.begin(), length, 'y');
                    text[length] = '\r';
                    text[length + 1] = after;
                    text[length + 2] = 0x80;
                    ByteBuffer fast;
                    ByteBuffer general;
                    ASSERT_TRUE(AppendPrintedText(text.data(), text.size(), lineFeeds, encoding, fast));
                    ASSERT_TRUE(AppendAnyPrintedText(text.data(), text.size(), lineFeeds, encoding, general));
                    EXPECT_EQ(Bytes(fast.Bytes().begin(), fast.Bytes().end()),
                              Bytes(general.Bytes().begin(), general.Bytes().end()))
                        << "length " << length << " then " << int{after} << " line feeds " << lineFeeds;
                }
            }
        }
    }
}

// Printing straight to a terminal's encoding gives what printing the CP437
// bytes and then encoding them gives, as a line with a watcher does.
TEST(TextEncoder, PrintedStraightOrInTwoStepsAlike) {
    // Both end bytes are in the alphabet, so many texts end early with leftover bytes behind them;
    // the one pushed at the back makes sure that an end is found.
    const uint8_t alphabet[] = {'a', ' ', '\r', '\n', '\b', '\f', 0x01, 0x7F, 0xC9, 0xFF, 0x00, 0x80};
    // The fixed seed gives the same texts on each run, so a round number in a failure can be
    // repeated. Unsigned arithmetic wraps, which the generator relies on.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 2000; ++round) {
        Bytes text(next() % 40, 'a');
        // The low bits of such a generator repeat after few steps, so the choice is made from
        // higher ones.
        for (uint8_t& byte : text) byte = alphabet[(next() >> 8) % sizeof alphabet];
        text.push_back((next() & 0x100) != 0 ? 0x00 : 0x80);
        const bool lineFeeds = (next() & 0x200) != 0;
        for (const TextEncoding& encoding : {kModern, kBbs, kTelnetModern, kTelnetBbs, kTelnetBinaryBbs}) {
            // The raw form already has its line ends and erasing backspaces, so encoding it only
            // has to map glyphs, clears, 0xFF and bare CRs.
            const Bytes raw = Printed(text, lineFeeds, kRaw);
            EXPECT_EQ(Printed(text, lineFeeds, encoding), Encoded(raw, encoding)) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace kesto::term
