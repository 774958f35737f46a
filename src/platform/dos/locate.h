// Finds what a path names: its drive, the directory it lies in, its last
// name and the entry of that name, if any. Shared by the handlers that take
// a plain name.
#pragma once

#include <optional>

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_state.h"

namespace kesto::dos {

struct Located {
    Drive* drive = nullptr;
    OpenDirectory directory;
    std::optional<Name83> name;  // none: the path names a directory itself
    bool device = false;         // the name is a device's
    std::optional<ViewEntry> entry;
};

// Errors: those of the path and the drive; ifWildcards when the last name
// has wildcards; 3 for a misspelt name or a directory that is not there.
Result<Located> Locate(DosState& dos, const DosPath& path, DosError ifWildcards);
Result<Located> Locate(DosState& dos, const uint8_t* path, DosError ifWildcards);

}  // namespace kesto::dos
