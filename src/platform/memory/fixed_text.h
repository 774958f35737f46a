// A text field of exactly N bytes, as UDATA and records hold them: the text
// runs to the first 0x00, or fills the field. Trivially copyable, so a state
// struct that holds one keeps its layout.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/memory/ascii.h"

namespace kesto {

template <size_t N>
struct FixedText {
    static_assert(N > 0);

    uint8_t bytes[N];

    std::string_view View() const { return {reinterpret_cast<const char*>(bytes), TextLength(bytes, N)}; }

    // Copies text (cut to N bytes) and fills the rest of the field with 0x00.
    constexpr void Assign(std::string_view text) {
        size_t n = text.size() < N ? text.size() : N;
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
        for (size_t i = n; i < N; ++i) bytes[i] = 0;
    }

    constexpr uint8_t* data() {
        static_assert(sizeof(FixedText) == N, "no padding: the field is its bytes");
        return bytes;
    }
    constexpr const uint8_t* data() const { return bytes; }
    static constexpr size_t size() { return N; }

    constexpr uint8_t& operator[](size_t i) {
        assert(i < N);
        return bytes[i];
    }
    constexpr const uint8_t& operator[](size_t i) const {
        assert(i < N);
        return bytes[i];
    }
};

static_assert(sizeof(FixedText<1>) == 1 && sizeof(FixedText<129>) == 129);
static_assert(std::is_trivially_copyable_v<FixedText<8>> && std::is_standard_layout_v<FixedText<8>>);

}  // namespace kesto
