/*
 * Resolves a DOS path to its drive, directory and entry; the text overload parses first, then
 * calls the other. A name without an entry is no error: entry stays empty and the caller decides.
 */
#include "platform/dos/locate.h"

namespace kesto::dos {

Result<Located> Locate(DosState& dos, const DosPath& path, DosError ifWildcards) {
    Located at;
    Result<Drive*> drive = dos.drives.Get(path.drive);
    if (!drive.Ok()) return drive.Error();
    at.drive = *drive;
    if (!path.NamesDirectory()) {
        // Checked before the directory is resolved, so a wildcard error wins over a missing
        // directory.
        Result<Name83> name = PlainName(path.last, ifWildcards);
        if (!name.Ok()) return name.Error();
        at.name = *name;
    }
    Result<OpenDirectory> directory = dos.resolver.Directory(*at.drive, path.directories);
    if (!directory.Ok()) return directory.Error();
    at.directory = std::move(*directory);
    if (at.name) {
        at.device = IsDeviceName(*at.name);
        // Device names are not looked up, even where a host file bears one.
        const ViewEntry* entry = at.device ? nullptr : at.directory.View().Find(*at.name);
        if (entry != nullptr) at.entry = *entry;
    }
    return at;
}

Result<Located> Locate(DosState& dos, const uint8_t* path, DosError ifWildcards) {
    Result<DosPath> parsed = ParseDosPath(path, dos.drives.Current());
    if (!parsed.Ok()) return parsed.Error();
    return Locate(dos, *parsed, ifWildcards);
}

}  // namespace kesto::dos
