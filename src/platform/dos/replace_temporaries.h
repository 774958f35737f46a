// The temporaries of function 0xCD (replace.h) on the host: host dot-files
// with a fixed prefix that DOS never shows, and the removal of those a dead
// writer left behind.
#pragma once

#include <string_view>

namespace kesto::dos {

inline constexpr std::string_view kTemporaryPrefix = ".kesto-tmp-";

// A host name of a temporary: DOS listings skip it entirely.
inline bool IsReplaceTemporaryName(std::string_view hostName) { return hostName.starts_with(kTemporaryPrefix); }

// Removes the temporaries no live writer holds anywhere beneath a drive's
// root folder (called when the drive is first opened).
void RemoveLeftoverTemporaries(int rootFd);

}  // namespace kesto::dos
