// Byte strings for telnet tests, written with the protocol's own names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/term/telnet_protocol.h"

namespace kesto::term::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Concatenates pieces: Cat({Text("ab"), {telnet::kIac, telnet::kIp}}).
inline Bytes Cat(std::initializer_list<Bytes> pieces) {
    Bytes all;
    for (const Bytes& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

inline Bytes Repeat(const Bytes& piece, size_t times) {
    Bytes all;
    all.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

}  // namespace kesto::term::testing
