#include "platform/term/screen_clear.h"

#include <algorithm>
#include <cstring>

namespace kesto::term {
namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kAnsiClear[] = {0x1B, '[', '2', 'J', 0x1B, '[', 'H'};

}  // namespace

ScreenClear ScreenClearFor(Charset charset) {
    return charset == Charset::Utf8 ? ScreenClear::Ansi : ScreenClear::FormFeed;
}

std::span<const uint8_t> WithScreenClear(ScreenClear clear, std::span<const uint8_t> text,
                                         std::vector<uint8_t>& scratch) {
    if (clear == ScreenClear::FormFeed || std::memchr(text.data(), kFormFeed, text.size()) == nullptr) return text;
    scratch.clear();
    for (uint8_t byte : text) {
        if (byte == kFormFeed) {
            scratch.insert(scratch.end(), std::begin(kAnsiClear), std::end(kAnsiClear));
        } else {
            scratch.push_back(byte);
        }
    }
    return scratch;
}

}  // namespace kesto::term
