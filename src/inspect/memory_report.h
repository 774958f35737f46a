// MEMORY: how conventional memory is divided between DOS, the host's code,
// its language text, the option-module code, the comm buffers, the message
// base index and the per-line areas, and on multi-line editions what the
// areas, module code and index take in expanded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "termio/io_session.h"
#include "termio/memory_figures.h"

namespace kesto {

// One figure's line as MEMORY prints it: the 29-character label, the value
// in 8 characters right-aligned, " bytes" and, when given, " -> Line " with
// the first line and, if different, "-" and the last. Returns its length
// (without the closing 0; out holds at least kSizeLineSize bytes).
inline constexpr size_t kSizeLineSize = 64;
size_t FormatSizeLine(uint8_t* out, const char* label, uint32_t bytes, std::optional<LineSpan> lines = std::nullopt);

void ShowMemory(IoSession& s);

}  // namespace kesto
