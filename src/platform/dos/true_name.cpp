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

// Where the kernel says an open descriptor lies. Used only to find host
// names that are then looked up in DOS views; never shown to anyone.
std::optional<std::string> HostLocation(int fd) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(4096);
    ssize_t length = readlink(self.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::vector<std::string> SplitHostPath(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

const ViewEntry* FindHost(const DirectoryView& view, const std::string& hostName) {
    for (const ViewEntry& entry : view.Entries()) {
        if (!entry.removed && entry.hostName == hostName) return &entry;
    }
    return nullptr;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The DOS names from the drive's root down to what fd holds. Every host
// name on the way is opened again from the root as a plain directory,
// following no link, and the last one must be the very entry fd holds:
// error 3 for anything that is not plainly on the drive or that DOS does
// not see.
Result<std::vector<Name83>> DosNamesOf(DosState& dos, const Drive& drive, int fd) {
    std::optional<std::string> root = HostLocation(drive.RootFd());
    std::optional<std::string> target = HostLocation(fd);
    if (!root || !target) return DosError::PathNotFound;
    std::vector<Name83> names;
    if (*target == *root) return names;
    std::string prefix = root->back() == '/' ? *root : *root + "/";
    if (target->compare(0, prefix.size(), prefix) != 0) return DosError::PathNotFound;
    std::vector<std::string> hostNames = SplitHostPath(target->substr(prefix.size()));
    if (hostNames.empty()) return DosError::PathNotFound;

    Opened current = OpenBeneath(drive.RootFd(), ".", O_RDONLY | O_DIRECTORY, Links::Refuse);
    if (!current.fd.Valid()) return DosError::DriveNotReady;
    for (size_t i = 0; i < hostNames.size(); ++i) {
        const std::string& host = hostNames[i];
        Result<std::shared_ptr<CachedDirectory>> view = dos.directories.View(current.fd.Get());
        if (!view.Ok()) return view.Error();
        const ViewEntry* entry = FindHost((*view)->view, host);
        if (entry == nullptr) return DosError::PathNotFound;
        names.push_back(entry->dosName);
        if (i + 1 == hostNames.size()) {
            struct stat want {
            }, got{};
            if (fstat(fd, &want) != 0 || fstatat(current.fd.Get(), host.c_str(), &got, AT_SYMLINK_NOFOLLOW) != 0 ||
                !SameFile(want, got)) {
                return DosError::PathNotFound;
            }
            break;
        }
        if (entry->kind != EntryKind::Directory) return DosError::PathNotFound;
        Opened next = OpenBeneath(current.fd.Get(), host, O_RDONLY | O_DIRECTORY, Links::Refuse);
        if (!next.fd.Valid()) return DosError::PathNotFound;
        current = std::move(next);
    }
    return names;
}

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
    Opened target =
        OpenBeneath(drive.RootFd(), JoinHostPath(directory.hostPath, entry->hostName), O_PATH, Links::Follow);
    if (!target.fd.Valid()) {
        switch (target.error) {
            case ENOENT:
            case ENOTDIR: names.push_back(last); return names;
            case EACCES: return DosError::AccessDenied;
            default: return DosError::PathNotFound;  // EXDEV, ELOOP: the link leaves the drive or loops
        }
    }
    return DosNamesOf(dos, drive, target.fd.Get());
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
    Result<std::vector<Name83>> names = DosNamesOf(dos, **drive, directory->fd.Get());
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
