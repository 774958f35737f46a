// Function 0x60, the true name: the fully qualified DOS path of what a name
// really refers to. Links that stay on the drive are followed to their
// targets, and the targets are named by the DOS names their own directories
// give them, so a caller can tell where a name really leads.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos_path.h"
#include "platform/dos/handlers.h"

namespace kesto::dos {

namespace {

// The true names of the last name: a link is followed to its target; any
// other name, existing or not, a pattern or a device, stays as typed. A
// link that leads nowhere names nothing, like a name that does not exist.
Result<std::vector<Name83>> LastNames(DosState& dos, const Drive& drive, const OpenDirectory& directory,
                                      std::vector<Name83> names, const Name83& last) {
    const ViewEntry* entry = last.HasWildcards() ? nullptr : directory.View().Find(last);
    if (entry == nullptr || entry->kind != EntryKind::Link) {
        names.push_back(last);
        return names;
    }
    Result<std::vector<Name83>> target = dos.resolver.LinkTarget(drive, directory, *entry);
    if (!target.Ok() && target.Error() == DosError::FileNotFound) {
        names.push_back(last);
        return names;
    }
    return target;
}

}  // namespace

DosError TrueName(DosState& dos, const uint8_t* text, uint8_t* buffer) {
    Result<DosPath> path = ParseDosPath(text, dos.drives.Current());
    if (!path.Ok()) return path.Error();
    Result<Drive*> drive = dos.drives.Get(path->drive);
    if (!drive.Ok()) return drive.Error();
    std::optional<Name83> last;
    if (!path->NamesDirectory()) {
        last = ParsePattern(path->last);
        if (!last) return DosError::PathNotFound;
    }
    Result<OpenDirectory> directory = dos.resolver.Directory(**drive, path->directories);
    if (!directory.Ok()) return directory.Error();
    Result<std::vector<Name83>> names = dos.resolver.NamesOf(**drive, directory->fd.Get());
    if (!names.Ok()) return names.Error();
    if (last) {
        names = LastNames(dos, **drive, *directory, std::move(*names), *last);
        if (!names.Ok()) return names.Error();
    }

    std::string answer{static_cast<char>('A' + path->drive), ':', '\\'};
    for (size_t i = 0; i < names->size(); ++i) {
        if (i > 0) answer += '\\';
        answer += (*names)[i].Text();
    }
    if (answer.size() + 1 > kMaxPathBytes || buffer == nullptr) return DosError::PathNotFound;
    std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    return DosError::None;
}

}  // namespace kesto::dos
