// The layout values of older hosts, which do not supply the second part of
// their information table. The image carries them at header offset 0x428.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/memory/host_memory.h"

namespace kesto {

// The four values that differ by edition.
struct EditionValues {
    uint8_t editionLines;
    uint16_t hostIdTextOffset;
    uint16_t perfBlockOffset;
    uint16_t perfParamsOffset;
    uint16_t clearTextOffset;
};

// The values that differ between the two older host releases (layout
// variants 0 and 1).
struct OldHostValues {
    uint16_t statsTextDistance;  // statsTextOffset = indexEntrySizeOffset - this
    uint16_t overrideTextOffset;
    uint16_t menuNameOffset;
    uint16_t connectionOffset;
    uint16_t fallbackBpsOffset;
    uint16_t taskBlockOffset;
    uint16_t messageBufferOffset;
    uint16_t forcedLogoffValue;
};

inline constexpr uint16_t kOverrideFlagsDistance = 0x3F;  // overrideFlagsOffset - overrideTextOffset
// A 64-line older host whose memory control words lie at this offset is of
// the earlier release (variant 0).
inline constexpr uint16_t kVariant0MemoryControlOffset = 0x0F7C;

inline constexpr OldHostValues kOldHostValues[2] = {
    {0x018B, 0x1FB9, 0x05EC, 0x1C44, 0x1B2E, 0x38AA, 0x38B6, 0x6CC1},
    {0x018F, 0x1FBD, 0x05EC, 0x1C46, 0x1B30, 0x38A0, 0x38AC, 0x6C3A},
};

// Variant 0 by edition; an edition not listed leaves the four fields 0.
inline constexpr EditionValues kVariant0Editions[] = {
    {2, 0xF9E2, 0x1FE3, 0x1FE0, 0x0A7A},
    {16, 0xFB08, 0x2000, 0x1FFC, 0x0A70},
    {32, 0xFC58, 0x201F, 0x201C, 0x0A70},
    {64, 0xFEF8, 0x2060, 0x205C, 0x0A70},
};

// Variant 1 exists only as a 64-line edition.
inline constexpr EditionValues kVariant1Edition = {64, 0xFF9E, 0x2062, 0x205C, 0x08F6};

// The edition values of a variant 0 or 1 host, or nothing.
std::optional<EditionValues> OldHostEdition(uint8_t variant, uint8_t editionLines);

// Writes the edition values as the image holds them (52 bytes): the variant 0
// rows, each of five words (edition, host id text, performance block,
// performance parameters, clear text), a 0 word, then the variant 1 row.
void WriteOldHostTables(HostMemory& memory, FarPtr at);

}  // namespace kesto
