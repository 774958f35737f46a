// A terminal that keeps every byte sent to it, for tests and scripted runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/term/terminal.h"

namespace kesto::term {

class RecordingTerminal : public Terminal {
public:
    bool Send(std::span<const uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return true;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    void Clear() { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace kesto::term
