// Function 0xCE: a line kept to its home directory. The home is resolved
// once, as any directory is, and its descriptor is kept; from then on the
// resolver starts every path of the line that leads through the home's
// names at that descriptor, and follows links found there only beneath it.
#include <sys/stat.h>

#include "platform/dos/dos_path.h"
#include "platform/dos/handlers.h"

namespace kesto::dos {

DosError ConfineLine(DosState& dos, uint8_t line, uint8_t reach, const uint8_t* path) {
    Confinement& confinement = dos.confinements[line];
    confinement = Confinement{};
    dos.resolver.Forget();
    if (static_cast<LineReach>(reach) == LineReach::Anywhere) return DosError::None;
    if (path == nullptr) return DosError::PathNotFound;
    Result<DosPath> home = ParseDosPath(path, dos.drives.Current());
    if (!home.Ok()) return home.Error();
    if (!home->NamesDirectory()) {
        Result<Name83> last = PlainName(home->last, DosError::PathNotFound);
        if (!last.Ok()) return last.Error();
        home->directories.push_back(*last);
    }
    Result<Drive*> drive = dos.drives.Get(home->drive);
    if (!drive.Ok()) return drive.Error();
    Result<OpenDirectory> directory = dos.resolver.Directory(**drive, home->directories);
    if (!directory.Ok()) return directory.Error();
    confinement.drive = home->drive;
    confinement.homeOnly = static_cast<LineReach>(reach) == LineReach::HomeOnly;
    confinement.names = std::move(home->directories);
    confinement.home = std::move(directory->fd);
    struct stat st {};
    if (fstat(confinement.home.Get(), &st) != 0) return DosError::PathNotFound;
    confinement.key = DirKey{st.st_dev, st.st_ino};
    return DosError::None;
}

}  // namespace kesto::dos
