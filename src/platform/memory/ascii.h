// The module's ASCII text routines: upper case and the length of its
// 0-terminated byte texts. Only a..z fold; the code page's national letters
// stay as they are, as the module's comparisons of names and words expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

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

// How many bytes from text on, at most length, are printable ASCII (0x20 to
// 0x7E). Output paths use it to skip the bytes that need nothing; it tests
// eight at a time.
inline size_t PrintableAsciiRun(const uint8_t* text, size_t length) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighBits = kOnes * 0x80;
    size_t n = 0;
    while (length - n >= 8) {
        uint64_t word;
        std::memcpy(&word, text + n, sizeof word);
        // A byte below 0x20 borrows into its high bit; one of 0x7F or above
        // has it set after adding one.
        uint64_t below = (word - kOnes * 0x20) & ~word & kHighBits;
        uint64_t above = (word | (word + kOnes)) & kHighBits;
        if ((below | above) != 0) break;
        n += 8;
    }
    while (n < length && text[n] >= 0x20 && text[n] < 0x7F) ++n;
    return n;
}

}  // namespace kesto
