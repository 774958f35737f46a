#include "platform/dos/resolver.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kesto::dos {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string JoinHostPath(const std::vector<std::string>& hostPath, const std::string& name) {
    std::string joined;
    for (const std::string& component : hostPath) {
        joined += component;
        joined += '/';
    }
    return joined + name;
}

Result<OpenDirectory> Resolver::Directory(const Drive& drive, const std::vector<Name83>& names) {
    Opened root = OpenBeneath(drive.RootFd(), ".", O_RDONLY | O_DIRECTORY, Links::Refuse);
    if (!root.fd.Valid()) return DosError::DriveNotReady;
    OpenDirectory directory;
    directory.fd = std::move(root.fd);
    for (const Name83& name : names) {
        Result<std::shared_ptr<CachedDirectory>> view = cache_.View(directory.fd.Get());
        if (!view.Ok()) return view.Error();
        const ViewEntry* entry = (*view)->view.Find(name);
        if (entry == nullptr) return DosError::PathNotFound;
        std::string host = entry->hostName;
        EntryKind kind = entry->kind;
        Opened next;
        if (kind == EntryKind::Directory) {
            next = OpenBeneath(directory.fd.Get(), host, O_RDONLY | O_DIRECTORY, Links::Refuse);
        } else if (kind == EntryKind::Link) {
            next = OpenBeneath(drive.RootFd(), JoinHostPath(directory.hostPath, host), O_RDONLY | O_DIRECTORY,
                               Links::Follow);
        } else {
            return DosError::PathNotFound;
        }
        if (!next.fd.Valid()) {
            // A plain directory that cannot be opened has changed since the
            // view was read.
            if (kind == EntryKind::Directory) (*view)->fresh = false;
            return next.error == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
        }
        directory.hostPath.push_back(std::move(host));
        directory.fd = std::move(next.fd);
    }
    Result<std::shared_ptr<CachedDirectory>> view = cache_.View(directory.fd.Get());
    if (!view.Ok()) return view.Error();
    directory.cached = *view;
    return directory;
}

Opened Resolver::OpenEntry(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, int flags) {
    if (entry.kind == EntryKind::Link) {
        return OpenBeneath(drive.RootFd(), JoinHostPath(directory.hostPath, entry.hostName), flags, Links::Follow);
    }
    return OpenBeneath(directory.fd.Get(), entry.hostName, flags, Links::Refuse);
}

Result<Target> Resolver::Examine(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry) {
    if (entry.kind == EntryKind::Other) return DosError::AccessDenied;
    Opened opened = OpenEntry(drive, directory, entry, O_PATH);
    if (!opened.fd.Valid()) {
        if (entry.kind != EntryKind::Link) directory.cached->fresh = false;
        switch (opened.error) {
            case ENOENT:
            case ENOTDIR: return DosError::FileNotFound;
            case EACCES: return DosError::AccessDenied;
            default: return DosError::PathNotFound;  // EXDEV, ELOOP: the link leaves the drive or loops
        }
    }
    Target target;
    if (fstat(opened.fd.Get(), &target.st) != 0) return DosError::FileNotFound;
    if (S_ISREG(target.st.st_mode)) {
        target.kind = EntryKind::File;
    } else if (S_ISDIR(target.st.st_mode)) {
        target.kind = EntryKind::Directory;
    } else {
        return DosError::AccessDenied;
    }
    return target;
}

Result<Fd> Resolver::OpenFile(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, int flags,
                              const Target& expected) {
    // O_NONBLOCK: should the entry have turned into a FIFO meanwhile, the
    // open returns at once and the check below refuses it.
    Opened opened = OpenEntry(drive, directory, entry, flags | O_NONBLOCK);
    if (!opened.fd.Valid()) {
        switch (opened.error) {
            case ENOENT: return DosError::FileNotFound;
            case ELOOP:
            case EXDEV: return DosError::PathNotFound;
            default: return DosError::AccessDenied;
        }
    }
    struct stat st {};
    if (fstat(opened.fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, expected.st)) {
        return DosError::AccessDenied;
    }
    fcntl(opened.fd.Get(), F_SETFL, fcntl(opened.fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return std::move(opened.fd);
}

DosError Resolver::ChangeMode(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, mode_t mode,
                              const Target& expected) {
    Opened opened = OpenEntry(drive, directory, entry, O_PATH);
    struct stat st {};
    if (!opened.fd.Valid() || fstat(opened.fd.Get(), &st) != 0 || !SameFile(st, expected.st)) {
        return DosError::AccessDenied;
    }
    // chmod through the descriptor's own /proc entry reaches exactly the
    // inode resolved above, whatever happens to the names meanwhile.
    std::string self = "/proc/self/fd/" + std::to_string(opened.fd.Get());
    if (chmod(self.c_str(), mode) == 0) return DosError::None;
    int flags = O_RDONLY | O_NONBLOCK | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0);
    Opened readable = OpenEntry(drive, directory, entry, flags);
    if (!readable.fd.Valid() || fstat(readable.fd.Get(), &st) != 0 || !SameFile(st, expected.st) ||
        fchmod(readable.fd.Get(), mode) != 0) {
        return DosError::AccessDenied;
    }
    return DosError::None;
}

}  // namespace kesto::dos
