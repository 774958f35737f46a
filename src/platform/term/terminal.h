// A line's transport: where the bytes for the caller's terminal go.
#pragma once

#include <cstdint>
#include <span>

namespace kesto::term {

class Terminal {
public:
    virtual ~Terminal() = default;
    // Sends bytes to the caller's terminal; false when the caller is gone.
    virtual bool Send(std::span<const uint8_t> bytes) = 0;
    // True while the caller has not taken enough of what was sent; the line
    // then waits before it sends more.
    virtual bool Backlogged() const { return false; }
    virtual bool Closed() const { return false; }
};

}  // namespace kesto::term
