/*
 * Translates between CP437 bytes and Unicode in both directions. One table of 256 characters is
 * the source for the rest: the UTF-8 forms used for output and a sorted reverse table used for
 * lookup are both derived from it. Typed UTF-8 is decoded byte by byte, and each finished
 * character is looked up in the reverse table. Decoder state survives between calls, so input may
 * be cut anywhere.
 */
#include "platform/term/cp437.h"

#include <algorithm>
#include <utility>

namespace kesto::term {
namespace {

// Each byte's character. The kept controls map to themselves; every other
// control position and 0x7F map to the glyph the PC shows for them.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x0007,  // 00
    0x0008, 0x0009, 0x000A, 0x2642, 0x000C, 0x000D, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x001B, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Every CP437 character lies in the Basic Multilingual Plane: three bytes at most.
constexpr Utf8Form EncodeUtf8(char32_t c) {
    // The lead byte carries the length mark and the top bits, and each later byte carries six
    // more: U+00E9 becomes C3 A9, and U+2588 becomes E2 96 88.
    Utf8Form e;
    if (c < 0x80) {
        e.length = 1;
        e.bytes[0] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
        e.length = 2;
        e.bytes[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        e.bytes[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
        e.length = 3;
        e.bytes[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        e.bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        e.bytes[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
    return e;
}

// Non-ASCII characters with their bytes, ordered for a binary search.
constexpr size_t kNonAscii = 128 + 31 + 1 - 7;  // high half, control glyphs, 0x7F
using Reverse = std::array<std::pair<char32_t, uint8_t>, kNonAscii>;

// The array has 153 slots and must be filled exactly. One character too many would index past the
// end, which fails in a constant expression; one too few would leave a zero entry that sorts to
// the front and trips the first assertion below.
constexpr Reverse kReverse = [] {
    Reverse table{};
    size_t n = 0;
    for (size_t i = 0; i < kCp437.size(); ++i) {
        if (kCp437[i] >= 0x80) table[n++] = {kCp437[i], static_cast<uint8_t>(i)};
    }
    // Pairs compare by character first, the order the binary search relies on.
    std::ranges::sort(table);
    return table;
}();
static_assert(kReverse.front().first >= 0x80, "every non-ASCII character has its slot");
// With a character listed twice, the lookup could return only one of its bytes, so the way back
// would not be unique.
static_assert(std::ranges::adjacent_find(kReverse, {}, &Reverse::value_type::first) == kReverse.end(),
              "no character stands for two bytes");

}  // namespace

// Indexed by the CP437 byte. The initializer is a constant expression, so the table is ready
// before any dynamic initialization runs.
const std::array<Utf8Form, 256> kCp437Utf8 = [] {
    std::array<Utf8Form, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = EncodeUtf8(kCp437[i]);
    return table;
}();

char32_t Cp437ToUnicode(uint8_t byte) { return kCp437[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
    // ASCII is answered before the search, so 0x7F returns itself although the table shows that
    // byte as U+2302; U+2302 also finds 0x7F.
    if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
    auto it = std::ranges::lower_bound(kReverse, codePoint, {}, &Reverse::value_type::first);
    // lower_bound gives the first entry not below the code point, so a missing character lands on
    // a neighbour or the end. U+2190, the left arrow, is missing because byte 0x1B stays ESC.
    if (it == kReverse.end() || it->first != codePoint) return std::nullopt;
    return it->second;
}

// Appends to out without clearing it. With needed_ at 0 a byte begins a character; otherwise it
// must continue the one held from before, possibly from an earlier call.
void Utf8KeyDecoder::Feed(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
    for (uint8_t byte : bytes) {
        if (needed_ == 0) {
            Start(byte, out);
            continue;
        }
        if (byte < low_ || byte > high_) {
            // The sequence broke off: drop it and take this byte afresh.
            needed_ = 0;
            // The breaking byte is not lost: C3 41 drops the C3 and still yields 'A'.
            Start(byte, out);
            continue;
        }
        // For E2 96 88 the value goes from 0x2 to 0x96 to 0x2588, which is then looked up and
        // gives byte 0xDB.
        codePoint_ = codePoint_ << 6 | (byte & 0x3Fu);
        // A narrowed range holds for the first continuation byte alone; later ones may be anything
        // from 80 to BF.
        low_ = 0x80;
        high_ = 0xBF;
        if (--needed_ == 0) {
            // A complete character that CP437 lacks, such as U+20AC, adds nothing.
            if (auto cp437 = UnicodeToCp437(codePoint_); cp437 && codePoint_ >= 0x80) out.push_back(*cp437);
        }
    }
}

// Expects needed_ to be 0. ASCII and bytes that cannot lead leave it there, so the next byte
// starts afresh; a lead byte sets it to the number of bytes to follow.
void Utf8KeyDecoder::Start(uint8_t byte, std::vector<uint8_t>& out) {
    // Resets the range first, since a broken-off sequence may have left it narrowed.
    low_ = 0x80;
    high_ = 0xBF;
    if (byte < 0x80) {
        out.push_back(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        codePoint_ = byte & 0x1Fu;
        needed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        // The first continuation byte's range rules out overlong forms (E0)
        // and UTF-16 surrogates (ED).
        codePoint_ = byte & 0x0Fu;
        needed_ = 2;
        if (byte == 0xE0) low_ = 0xA0;
        // ED 9F BF is U+D7FF, the last character before the surrogates.
        if (byte == 0xED) high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        codePoint_ = byte & 0x07u;
        // Four-byte characters lie beyond CP437's range, but they are still followed to their end
        // and then dropped whole.
        needed_ = 3;
        // F0 90 80 80 is U+10000; a lower second byte would be an overlong form.
        if (byte == 0xF0) low_ = 0x90;
        // F4 8F BF BF is U+10FFFF, the highest code point.
        if (byte == 0xF4) high_ = 0x8F;
    }
    // Stray continuation bytes, C0, C1 and F5..FF start nothing.
}

}  // namespace kesto::term
