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
};

}  // namespace kesto::term
