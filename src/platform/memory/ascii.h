// The module's ASCII text routines: upper case and the length of its
// 0-terminated byte texts. Only a..z fold; the code page's national letters
// stay as they are, as the module's comparisons of names and words expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kesto {

// a..z become A..Z; every other byte is unchanged.
constexpr uint8_t AsciiUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }
constexpr char AsciiUpper(char c) { return static_cast<char>(AsciiUpper(static_cast<uint8_t>(c))); }

// AsciiUpper of every byte of text, in place.
constexpr void AsciiUpperInPlace(std::span<uint8_t> text) {
    for (uint8_t& c : text) c = AsciiUpper(c);
}

inline constexpr size_t kUnboundedText = std::numeric_limits<size_t>::max();

// The bytes before the first 0x00 of text, at most maxLength; a null text
// has none.
constexpr size_t TextLength(const uint8_t* text, size_t maxLength = kUnboundedText) {
    if (text == nullptr) return 0;
    size_t n = 0;
    while (n < maxLength && text[n] != 0x00) ++n;
    return n;
}
// The same, bounded by the span.
constexpr size_t TextLength(std::span<const uint8_t> text) { return TextLength(text.data(), text.size()); }

// The texts the host prints end at 0x00 (the end of an output line) or at
// 0x80 (a prompt, which leaves the line open): the bytes before either.
constexpr size_t PrintTextLength(const uint8_t* text, size_t maxLength = kUnboundedText) {
    if (text == nullptr) return 0;
    size_t n = 0;
    while (n < maxLength && text[n] != 0x00 && text[n] != 0x80) ++n;
    return n;
}

// Scanning for the few bytes that need attention. On x86-64 sixteen bytes
// are tested at once with SSE2, which every x86-64 processor has; elsewhere
// one byte at a time.
namespace scan {

#if defined(__SSE2__)
using Block = __m128i;

// Where the first byte that a mask marks stands in its block.
inline size_t Lowest(uint32_t mask) { return static_cast<size_t>(__builtin_ctz(mask)); }

// The block's bits (one per byte, the first byte lowest) set by test.
template <auto Test>
inline uint32_t Mask(const uint8_t* at) {
    Block block = _mm_loadu_si128(reinterpret_cast<const Block*>(at));
    return static_cast<uint32_t>(_mm_movemask_epi8(Test(block)));
}

template <uint8_t... Values>
inline Block AnyOf(Block block) {
    return (_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(Values))) | ...);
}

// The bytes below 0x20 or from 0x7F on, marked in their sign bits (which
// are what a block's mask is made of): adding 1 turns 0x7F to 0xFE into
// negative bytes and 0xFF into 0, and a saturating subtraction of 0x21 then
// leaves negative exactly those below 0x21, that is the bytes below 0x20 as
// they were, 0xFF, and the negative ones.
inline Block Unprintable(Block block) {
    return _mm_subs_epi8(_mm_add_epi8(block, _mm_set1_epi8(1)), _mm_set1_epi8(0x21));
}
#endif

// How many bytes from text on, at most length, come before the first one
// that IsStop holds for; BlockTest marks the same bytes in a block, in
// their sign bits.
template <auto BlockTest, auto IsStop>
size_t RunBefore(const uint8_t* text, size_t length) {
#if defined(__SSE2__)
    constexpr size_t kBlock = sizeof(Block);
    if (length >= kBlock) {
        // Whole blocks up to the last one, which ends where the text ends and
        // may overlap the one before: the bytes it looks at again hold no
        // stop, so they add nothing to its mask.
        const uint8_t* const last = text + (length - kBlock);
        for (const uint8_t* at = text; at < last; at += kBlock) {
            if (uint32_t mask = Mask<BlockTest>(at)) return static_cast<size_t>(at - text) + Lowest(mask);
        }
        uint32_t mask = Mask<BlockTest>(last);
        return mask != 0 ? length - kBlock + Lowest(mask) : length;
    }
#endif
    size_t n = 0;
    while (n < length && !IsStop(text[n])) ++n;
    return n;
}

// RunBefore that also copies the run to `to`, which has room for length
// bytes: whole blocks go over as they are tested, so bytes after the run,
// up to the end of its block, may be written too.
template <auto BlockTest, auto IsStop>
size_t CopyRunBefore(const uint8_t* text, size_t length, uint8_t* to) {
#if defined(__SSE2__)
    constexpr size_t kBlock = sizeof(Block);
    if (length >= kBlock) {
        // As in RunBefore; the last block's bytes that were copied already
        // go again to the same places.
        const size_t last = length - kBlock;
        for (size_t n = 0; n < last; n += kBlock) {
            Block block = _mm_loadu_si128(reinterpret_cast<const Block*>(text + n));
            _mm_storeu_si128(reinterpret_cast<Block*>(to + n), block);
            if (uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(BlockTest(block)))) return n + Lowest(mask);
        }
        Block block = _mm_loadu_si128(reinterpret_cast<const Block*>(text + last));
        _mm_storeu_si128(reinterpret_cast<Block*>(to + last), block);
        uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(BlockTest(block)));
        return mask != 0 ? last + Lowest(mask) : length;
    }
#endif
    size_t n = 0;
    for (; n < length && !IsStop(text[n]); ++n) to[n] = text[n];
    return n;
}

// The two kinds of stop: the byte test, and the block test where blocks are
// tested.
template <uint8_t... Values>
constexpr bool IsAnyOf(uint8_t c) {
    return ((c == Values) || ...);
}
constexpr bool IsUnprintable(uint8_t c) { return c < 0x20 || c >= 0x7F; }
#if defined(__SSE2__)
template <uint8_t... Values>
inline constexpr auto kAnyOfBlocks = AnyOf<Values...>;
inline constexpr auto kUnprintableBlocks = Unprintable;
#else
template <uint8_t... Values>
inline constexpr int kAnyOfBlocks = 0;
inline constexpr int kUnprintableBlocks = 0;
#endif

}  // namespace scan

// How many bytes from text on, at most length, are none of Values.
template <uint8_t... Values>
size_t RunBeforeAnyOf(const uint8_t* text, size_t length) {
    return scan::RunBefore<scan::kAnyOfBlocks<Values...>, scan::IsAnyOf<Values...>>(text, length);
}

// How many bytes from text on, at most length, are printable ASCII (0x20 to
// 0x7E).
inline size_t PrintableAsciiRun(const uint8_t* text, size_t length) {
    return scan::RunBefore<scan::kUnprintableBlocks, scan::IsUnprintable>(text, length);
}

// RunBeforeAnyOf and PrintableAsciiRun that copy the run to `to` as they
// scan (see CopyRunBefore: to has room for length bytes, and bytes past the
// run may be written).
template <uint8_t... Values>
size_t CopyRunBeforeAnyOf(const uint8_t* text, size_t length, uint8_t* to) {
    return scan::CopyRunBefore<scan::kAnyOfBlocks<Values...>, scan::IsAnyOf<Values...>>(text, length, to);
}

inline size_t CopyPrintableAsciiRun(const uint8_t* text, size_t length, uint8_t* to) {
    return scan::CopyRunBefore<scan::kUnprintableBlocks, scan::IsUnprintable>(text, length, to);
}

}  // namespace kesto
