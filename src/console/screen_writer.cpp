/*
 * Collects cursor moves, colours and characters in one buffer, every byte passing through Bytes,
 * and prints them as a single text on Send.
 */
#include "console/screen_writer.h"

#include "termio/output.h"

namespace kesto {

namespace {
constexpr uint8_t kPromptEnd = 0x80;
}

ScreenWriter& ScreenWriter::Bytes(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // A full buffer is sent early, so a long text may go out in parts but is not cut.
        if (used_ == kCapacity) Send();
        buffer_[used_++] = bytes[i];
    }
    return *this;
}

ScreenWriter& ScreenWriter::Text(const char* text) {
    for (const char* p = text; *p != 0; ++p) Char(static_cast<uint8_t>(*p));
    return *this;
}

ScreenWriter& ScreenWriter::Repeat(uint8_t c, size_t n) {
    for (size_t i = 0; i < n; ++i) Char(c);
    return *this;
}

ScreenWriter& ScreenWriter::At(int row, int column) {
    uint8_t text[12];
    size_t n = 0;
    text[n++] = 0x1B;
    text[n++] = '[';
    // Writes one or two digits, enough for positions up to 99.
    auto number = [&](int v) {
        if (v >= 10) text[n++] = static_cast<uint8_t>('0' + v / 10);
        text[n++] = static_cast<uint8_t>('0' + v % 10);
    };
    number(row);
    text[n++] = ';';
    number(column);
    text[n++] = 'H';
    return Bytes(text, n);
}

void ScreenWriter::Send() {
    if (used_ == 0) return;
    // The spare byte past kCapacity leaves room for this end mark.
    buffer_[used_] = kPromptEnd;
    used_ = 0;
    PrintData(s_, buffer_);
}

}  // namespace kesto
