// DOS's 43-byte find-first/find-next record (the transfer area a search
// fills): bytes 0-20 are DOS's own, to resume the search; the entry found
// follows. Words and the size are little-endian.
#pragma once

#include <cstddef>

namespace kesto::find_record {

inline constexpr size_t kReservedSize = 21;
inline constexpr size_t kAttribute = 0x15;
inline constexpr size_t kTime = 0x16;      // DOS packed time, word
inline constexpr size_t kDate = 0x18;      // DOS packed date, word
inline constexpr size_t kFileSize = 0x1A;  // dword
inline constexpr size_t kName = 0x1E;      // NAME.EXT, 0-terminated
inline constexpr size_t kNameSize = 13;
inline constexpr size_t kSize = 43;

static_assert(kAttribute == kReservedSize && kName + kNameSize == kSize);

}  // namespace kesto::find_record
