// Composes console output in a buffer and sends it as one text: cursor
// positions, attribute sequences and CP437 characters. The console never
// sends 0x00 or 0x80, which end a host text. Nothing goes out until Send.
#pragma once

#include <cstddef>
#include <cstdint>

#include "termio/io_session.h"

namespace kesto {

class ScreenWriter {
public:
    explicit ScreenWriter(IoSession& s) : s_(s) {}
    ScreenWriter(const ScreenWriter&) = delete;
    ScreenWriter& operator=(const ScreenWriter&) = delete;

    ScreenWriter& Text(const char* text);
    ScreenWriter& Bytes(const uint8_t* bytes, size_t n);
    ScreenWriter& Repeat(uint8_t c, size_t n);
    ScreenWriter& Char(uint8_t c) { return Bytes(&c, 1); }
    // ESC [ row ; column H, both counted from 1.
    ScreenWriter& At(int row, int column);
    // Sends what is composed so far.
    void Send();
    size_t Pending() const { return used_; }

private:
    static constexpr size_t kCapacity = 6000;
    IoSession& s_;
    size_t used_ = 0;
    uint8_t buffer_[kCapacity + 1];
};

}  // namespace kesto
