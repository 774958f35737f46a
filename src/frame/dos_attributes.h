// DOS file attribute bits: of a directory entry, of a search and of
// function 0x43.
#pragma once

#include <cstdint>

namespace kesto {

inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrDevice = 0x40;

// KESTO's own search options, in CH of a find-first (which DOS leaves
// unused). For walks of a directory tree: only the subdirectories reached
// without a link are found, each at most once per walk ...
inline constexpr uint16_t kSearchWalkSubdirectories = 0x0100;
// ... and this search begins a new walk.
inline constexpr uint16_t kSearchNewWalk = 0x0200;
// A search that wants only its first match (whether anything matches, and
// what comes first): find-next has nothing after it.
inline constexpr uint16_t kSearchFirstOnly = 0x0400;

}  // namespace kesto
