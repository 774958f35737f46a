// The temporaries of function 0xCD (replace.h) on the host: host dot-files
// with a fixed prefix that DOS never shows, and the removal of those a dead
// writer left behind.
#pragma once

#include <string_view>
#include <vector>

#include "platform/dos/directory_view.h"

namespace kesto::dos {

inline constexpr std::string_view kTemporaryPrefix = ".kesto-tmp-";

// A host name of a temporary: DOS listings skip it entirely.
inline bool IsReplaceTemporaryName(std::string_view hostName) { return hostName.starts_with(kTemporaryPrefix); }

// Removes the temporaries among a directory's entries that no live writer
// holds. Called when a directory is first read, so that the cost falls on
// the folders in use, never on the size of the drive. True when one went.
bool RemoveLeftoverTemporaries(int dirFd, const std::vector<HostEntry>& entries);

}  // namespace kesto::dos
