/*
 * Turns paths in DOS names into open host descriptors by way of the cached directory views.
 * Directory tries the one-step open of Quick first and falls back to a walk, one name at a time,
 * from the drive's root or the confined home. The OpenDirectory it gives goes with a view entry to
 * Examine, whose Target then goes to OpenFile or ChangeMode, which refuse a file that is no longer
 * the same one. OpenKnownFile and OpenRegular do without a Target. Directory and OpenEntry open
 * links through FollowLink, which accepts only what NamesOf can spell in DOS names. The cache, the
 * confinement and the held directories carry over between calls.
 */
#include "platform/dos/resolver.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kesto::dos {

namespace {

// An inode number is unique only within one file system, so the device has to match too.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// DOS's answer when an entry cannot be looked up (an O_PATH open).
DosError LookUpError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return DosError::FileNotFound;
        case EACCES: return DosError::AccessDenied;
        default: return DosError::PathNotFound;  // EXDEV, ELOOP: the link leaves the drive or loops
    }
}

// DOS's answer when a file cannot be opened for its data.
DosError OpenError(int error) {
    switch (error) {
        case ENOENT: return DosError::FileNotFound;
        case ELOOP:
        case EXDEV: return DosError::PathNotFound;
        // Unlike a failed look-up, an error not listed here, such as EROFS, counts as access
        // denied, not as a missing path.
        default: return DosError::AccessDenied;
    }
}

// Where the kernel says an open descriptor lies. Used only to find host
// names that are then looked up in DOS views; never shown to anyone.
std::optional<std::string> HostLocation(int fd) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(4096);
    ssize_t length = readlink(self.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long path short without an error and adds no terminator, so a result that
    // fills all 4096 bytes may be incomplete and is refused.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// Empty components are dropped: "a//b/" gives {"a", "b"}, and "" or "/" gives an empty list.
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

// Compares host names byte for byte, skipping entries marked removed. The pointer leads into the
// view's own entries, so it must not outlive them.
const ViewEntry* FindHost(const DirectoryView& view, const std::string& hostName) {
    for (const ViewEntry& entry : view.Entries()) {
        if (!entry.removed && entry.hostName == hostName) return &entry;
    }
    return nullptr;
}

}  // namespace

// Takes the path the kernel reports for fd, strips the root's path and translates the rest view by
// view. With the root at /srv/c and fd at /srv/c/games/a.txt, it looks up "games" in the root's
// view and "a.txt" in the next, and gives their two DOS names. The root itself gives an empty
// list, which is a success.
Result<std::vector<Name83>> Resolver::NamesOf(const Drive& drive, int fd) {
    std::optional<std::string> root = HostLocation(drive.RootFd());
    std::optional<std::string> target = HostLocation(fd);
    if (!root || !target) return DosError::PathNotFound;
    std::vector<Name83> names;
    if (*target == *root) return names;
    // The closing slash keeps a sibling out: /srv/cd/x begins with /srv/c but not with /srv/c/. A
    // root of "/" already ends in one.
    std::string prefix = root->back() == '/' ? *root : *root + "/";
    if (target->compare(0, prefix.size(), prefix) != 0) return DosError::PathNotFound;
    std::vector<std::string> hostNames = SplitHostPath(target->substr(prefix.size()));
    if (hostNames.empty()) return DosError::PathNotFound;

    Opened current = OpenBeneath(drive.RootFd(), ".", O_RDONLY | O_DIRECTORY, Links::Refuse);
    if (!current.fd.Valid()) return DosError::DriveNotReady;
    for (size_t i = 0; i < hostNames.size(); ++i) {
        const std::string& host = hostNames[i];
        Result<std::shared_ptr<CachedDirectory>> view = cache_.View(current.fd.Get());
        if (!view.Ok()) return view.Error();
        const ViewEntry* entry = FindHost((*view)->view, host);
        if (entry == nullptr) return DosError::PathNotFound;
        names.push_back(entry->dosName);
        if (i + 1 == hostNames.size()) {
            struct stat want {
            }, got{};
            // The kernel's path is only text and may be out of date by now, so the entry found
            // under the last name must have the device and inode of fd itself.
            if (fstat(fd, &want) != 0 || fstatat(current.fd.Get(), host.c_str(), &got, AT_SYMLINK_NOFOLLOW) != 0 ||
                !SameFile(want, got)) {
                return DosError::PathNotFound;
            }
            break;
        }
        // A path reported by the kernel has its links already resolved, so a link or a file in the
        // middle means that the names have changed since.
        if (entry->kind != EntryKind::Directory) return DosError::PathNotFound;
        Opened next = OpenBeneath(current.fd.Get(), host, O_RDONLY | O_DIRECTORY, Links::Refuse);
        if (!next.fd.Valid()) return DosError::PathNotFound;
        current = std::move(next);
    }
    return names;
}

Opened Resolver::FollowLink(const Drive& drive, const OpenDirectory& directory, const std::string& hostName,
                            int flags) {
    // Opened from linkRoot with the whole host path, not from the directory's own descriptor: a
    // link in "games" to "../tools" climbs out of "games" but stays beneath linkRoot, and would be
    // refused if "games" were the base.
    Opened opened = OpenBeneath(directory.linkRoot, JoinHostPath(directory.hostPath, hostName), flags, Links::Follow);
    if (!opened.fd.Valid()) return opened;
    // A link to what DOS hides (a name it cannot show, a temporary) leads
    // to nothing DOS could name, so it is treated as leading nowhere.
    Result<std::vector<Name83>> names = NamesOf(drive, opened.fd.Get());
    if (!names.Ok()) return Opened{Fd{}, ENOENT};
    // For a line kept to its home alone, a link of the home leads only to
    // an entry of the home: judged on what was opened.
    const Confinement* home = confinement_;
    // With a home of two names, a target must have exactly three, the first two being the home's.
    // One of four names lies in a folder below the home and is refused with EXDEV, which callers
    // report as path not found.
    if (home != nullptr && home->homeOnly && directory.linkRoot == home->home.Get() && directory.hostPath.empty() &&
        (names->size() != home->names.size() + 1 ||
         !std::equal(home->names.begin(), home->names.end(), names->begin()))) {
        return Opened{Fd{}, EXDEV};
    }
    return opened;
}

Result<std::vector<Name83>> Resolver::LinkTarget(const Drive& drive, const OpenDirectory& directory,
                                                 const ViewEntry& entry) {
    // O_PATH needs no read permission on the target and does not block on a FIFO, so even a target
    // that cannot be read gets its names.
    Opened target =
        OpenBeneath(directory.linkRoot, JoinHostPath(directory.hostPath, entry.hostName), O_PATH, Links::Follow);
    if (!target.fd.Valid()) return LookUpError(target.error);
    return NamesOf(drive, target.fd.Get());
}

// The home's names must be a leading part of names, or all of them. For a home of USERS\ANN, both
// USERS\ANN and USERS\ANN\DOC give the home, while USERS alone gives null and is resolved from the
// drive's root.
const Confinement* Resolver::HomeOf(const Drive& drive, const std::vector<Name83>& names) const {
    const Confinement* home = confinement_;
    if (home != nullptr && home->home.Valid() && home->drive == drive.index && names.size() >= home->names.size() &&
        std::equal(home->names.begin(), home->names.end(), names.begin())) {
        return home;
    }
    return nullptr;
}

// Works from memory alone: each step peeks at the view stored under the current key and takes the
// next inode from the entry found. The result is a prediction that callers must check against what
// they open.
std::optional<Resolver::KnownPath> Resolver::Known(const Drive& drive, const std::vector<Name83>& names) const {
    const Confinement* home = HomeOf(drive, names);
    if (home != nullptr && home->homeOnly && names.size() > home->names.size()) return std::nullopt;
    KnownPath known;
    known.covered = home != nullptr ? home->names.size() : 0;
    known.start = home != nullptr ? home->home.Get() : drive.RootFd();
    known.key = home != nullptr ? home->key : DirKey{drive.rootDev, drive.rootIno};
    for (size_t i = known.covered; i < names.size(); ++i) {
        const CachedDirectory* view = cache_.Peek(known.key);
        const ViewEntry* entry = view != nullptr ? view->view.Find(names[i]) : nullptr;
        if (entry == nullptr || entry->kind != EntryKind::Directory || entry->ino == 0) return std::nullopt;
        known.hostPath.push_back(entry->hostName);
        // Only the inode moves on; the device stays that of the start, so the key can describe
        // only a directory on the same file system as the start.
        known.key.ino = entry->ino;
    }
    return known;
}

// An empty result is not an error to report: it means that the views could not answer or no longer
// fit, and the caller has to take the usual way. found is written only on success.
std::optional<Opening> Resolver::OpenKnownFile(const Drive& drive, const std::vector<Name83>& names, const Name83& name,
                                               ViewEntry& found) {
    std::optional<KnownPath> known = Known(drive, names);
    if (!known) return std::nullopt;
    const CachedDirectory* view = cache_.Peek(known->key);
    const ViewEntry* entry = view != nullptr ? view->view.Find(name) : nullptr;
    if (entry == nullptr || entry->kind != EntryKind::File || entry->ino == 0) return std::nullopt;
    // O_NONBLOCK: should the entry have turned into a FIFO, the open returns
    // at once and the check below refuses it. It stays set: it has no
    // effect on the reads of a regular file.
    Opened opened =
        OpenBeneath(known->start, JoinHostPath(known->hostPath, entry->hostName), O_RDONLY | O_NONBLOCK, Links::Refuse);
    if (!opened.fd.Valid()) return std::nullopt;
    Opening opening;
    if (fstat(opened.fd.Get(), &opening.st) != 0 || !S_ISREG(opening.st.st_mode) || opening.st.st_ino != entry->ino) {
        return std::nullopt;
    }
    opening.fd = std::move(opened.fd);
    found = *entry;
    return opening;
}

std::optional<OpenDirectory> Resolver::Quick(const Drive& drive, const std::vector<Name83>& names) {
    std::optional<KnownPath> known = Known(drive, names);
    // When the names end at the start itself there is nothing left to open in one step.
    // Directory's walk handles that case, and Start sets the root flag there; a directory opened
    // below is never the drive's root.
    if (!known || known->covered == names.size()) return std::nullopt;
    int start = known->start;
    DirKey key = known->key;
    std::vector<std::string> hostPath = std::move(known->hostPath);
    bool holdable = hostPath.size() == 1;
    if (holdable) {
        if (std::optional<OpenDirectory> held = Held(start, hostPath.front(), key)) return held;
    }
    // The last host name is split off only to suit JoinHostPath: {"games", "doom"} becomes
    // {"games"} and "doom", joined to "games/doom".
    Opened opened = OpenBeneath(start, JoinHostPath({hostPath.begin(), hostPath.end() - 1}, hostPath.back()),
                                O_RDONLY | O_DIRECTORY, Links::Refuse);
    if (!opened.fd.Valid()) return std::nullopt;
    // The last directory need not have been read yet: being the very
    // directory its entry names is enough.
    Result<std::shared_ptr<CachedDirectory>> view = cache_.View(opened.fd.Get(), &key);
    if (!view.Ok()) return std::nullopt;
    OpenDirectory directory;
    directory.fd = SharedFd(std::move(opened.fd));
    directory.linkRoot = start;
    directory.hostPath = std::move(hostPath);
    directory.cached = *view;
    if (holdable) Hold(directory, key);
    return directory;
}

std::optional<OpenDirectory> Resolver::Held(int start, const std::string& hostName, const DirKey& key) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const HeldDirectory& held) {
        return held.start == start && held.key == key && held.hostName == hostName;
    });
    if (it == held_.end()) return std::nullopt;
    // The time limit runs from the moment the directory was held, and lending it does not extend
    // it.
    if (std::chrono::steady_clock::now() >= it->until) {
        held_.erase(it);
        return std::nullopt;
    }
    Result<std::shared_ptr<CachedDirectory>> view = cache_.View(it->fd.Get());
    // Both tests are needed: the cache must still give the same object for this descriptor, and
    // its stamp must be the one recorded. Otherwise the entry is dropped and Quick opens the
    // directory again by name.
    if (!view.Ok() || *view != it->cached || (*view)->stamp != it->stamp) {
        held_.erase(it);
        return std::nullopt;
    }
    OpenDirectory directory;
    // The descriptor is shared, so the caller's copy stays open even if this entry is dropped from
    // held_ later.
    directory.fd = it->fd;
    directory.linkRoot = start;
    directory.hostPath = {hostName};
    directory.cached = *view;
    return directory;
}

void Resolver::Hold(const OpenDirectory& directory, const DirKey& key) {
    // New entries go to the back, so the front is the oldest: with four held, a fifth pushes out
    // the first.
    if (held_.size() >= kMaxHeld) held_.erase(held_.begin());
    held_.push_back(HeldDirectory{directory.linkRoot, directory.hostPath.front(), key, directory.cached->stamp,
                                  directory.fd, directory.cached, std::chrono::steady_clock::now() + kHoldFor});
}

void Resolver::Changed(const OpenDirectory& directory) {
    // The cache comes first, since the loop copies the stamp the view has afterwards. Without that
    // copy, Held would take this process's own change for a foreign one and drop the directory.
    cache_.Changed(directory.fd.Get(), *directory.cached);
    for (HeldDirectory& held : held_) {
        if (held.cached == directory.cached) held.stamp = directory.cached->stamp;
    }
}

// Opens "." to get a new descriptor, because the caller takes ownership of the result and will
// close it, while the drive's root and the home must stay open.
Opened Resolver::Start(const Drive& drive, const std::vector<Name83>& names, OpenDirectory& directory,
                       size_t& covered) {
    if (const Confinement* home = HomeOf(drive, names)) {
        covered = home->names.size();
        directory.linkRoot = home->home.Get();
        // A home without names of its own is the drive's root.
        directory.root = home->names.empty();
        return OpenBeneath(home->home.Get(), ".", O_RDONLY | O_DIRECTORY, Links::Refuse);
    }
    covered = 0;
    directory.linkRoot = drive.RootFd();
    directory.root = true;
    return OpenBeneath(drive.RootFd(), ".", O_RDONLY | O_DIRECTORY, Links::Refuse);
}

// Joins with slashes and puts none in front: {"games", "doom"} and "wad" give "games/doom/wad",
// and an empty hostPath gives the name alone.
std::string JoinHostPath(const std::vector<std::string>& hostPath, const std::string& name) {
    std::string joined;
    for (const std::string& component : hostPath) {
        joined += component;
        joined += '/';
    }
    return joined + name;
}

Result<OpenDirectory> Resolver::Directory(const Drive& drive, const std::vector<Name83>& names) {
    // This has to come before Quick and the walk, so that a line kept to its home alone gets the
    // same answer whether or not the folder below exists.
    if (const Confinement* home = HomeOf(drive, names);
        home != nullptr && home->homeOnly && names.size() > home->names.size()) {
        return DosError::PathNotFound;
    }
    if (std::optional<OpenDirectory> quick = Quick(drive, names)) return std::move(*quick);
    OpenDirectory directory;
    size_t covered = 0;
    Opened start = Start(drive, names, directory, covered);
    if (!start.fd.Valid()) return DosError::DriveNotReady;
    directory.fd = SharedFd(std::move(start.fd));
    for (size_t i = covered; i < names.size(); ++i) {
        const Name83& name = names[i];
        Result<std::shared_ptr<CachedDirectory>> view = cache_.View(directory.fd.Get());
        if (!view.Ok()) return view.Error();
        const ViewEntry* entry = (*view)->view.Find(name);
        if (entry == nullptr) return DosError::PathNotFound;
        // Copied out because FollowLink goes through the cache's views again; from here on nothing
        // is read through entry.
        std::string host = entry->hostName;
        EntryKind kind = entry->kind;
        Opened next;
        if (kind == EntryKind::Directory) {
            next = OpenBeneath(directory.fd.Get(), host, O_RDONLY | O_DIRECTORY, Links::Refuse);
        } else if (kind == EntryKind::Link) {
            next = FollowLink(drive, directory, host, O_RDONLY | O_DIRECTORY);
        } else {
            return DosError::PathNotFound;
        }
        if (!next.fd.Valid()) {
            // A plain directory that cannot be opened has changed since the
            // view was read.
            if (kind == EntryKind::Directory) (*view)->fresh = false;
            return next.error == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
        }
        // A link adds its own host name, not its target's, so hostPath still leads here from
        // linkRoot when a later link is followed through it. It must grow together with fd, since
        // FollowLink uses the one and plain entries the other.
        directory.hostPath.push_back(std::move(host));
        directory.fd = SharedFd(std::move(next.fd));
        directory.root = false;
    }
    Result<std::shared_ptr<CachedDirectory>> view = cache_.View(directory.fd.Get());
    if (!view.Ok()) return view.Error();
    directory.cached = *view;
    return directory;
}

Opened Resolver::OpenEntry(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry, int flags) {
    if (entry.kind == EntryKind::Link) return FollowLink(drive, directory, entry.hostName, flags);
    return OpenBeneath(directory.fd.Get(), entry.hostName, flags, Links::Refuse);
}

// The O_PATH open only identifies the entry: it needs no read permission and cannot block. The
// device and inode kept in the Target are what OpenFile and ChangeMode compare with later.
Result<Target> Resolver::Examine(const Drive& drive, const OpenDirectory& directory, const ViewEntry& entry) {
    if (entry.kind == EntryKind::Other) return DosError::AccessDenied;
    Opened opened = OpenEntry(drive, directory, entry, O_PATH);
    if (!opened.fd.Valid()) {
        // A listed plain entry that cannot be opened suggests an outdated view, so it is marked
        // for reading again. A link may simply dangle, which says nothing about the view.
        if (entry.kind != EntryKind::Link) directory.cached->fresh = false;
        return LookUpError(opened.error);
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
    if (!opened.fd.Valid()) return OpenError(opened.error);
    struct stat st {};
    // The name may lead to another file since Examine, so a regular file with a different device
    // or inode is refused as well.
    if (fstat(opened.fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, expected.st)) {
        return DosError::AccessDenied;
    }
    // The flag was needed only for the open; the descriptor goes back without it.
    fcntl(opened.fd.Get(), F_SETFL, fcntl(opened.fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return std::move(opened.fd);
}

// Saves the separate look-up of Examine, so there is no earlier identity to compare with: whatever
// regular file has the name now is accepted, and its fstat result goes back with it.
Result<Opening> Resolver::OpenRegular(const OpenDirectory& directory, const ViewEntry& entry, int flags) {
    // O_NONBLOCK: should the entry have turned into a FIFO, the open
    // returns at once and the check below refuses it.
    Opened opened = OpenBeneath(directory.fd.Get(), entry.hostName, flags | O_NONBLOCK, Links::Refuse);
    if (!opened.fd.Valid()) {
        directory.cached->fresh = false;
        return OpenError(opened.error);
    }
    Opening opening;
    // O_NONBLOCK stays: it has no effect on the reads and writes of a
    // regular file, so clearing it would cost a call for nothing.
    if (fstat(opened.fd.Get(), &opening.st) != 0 || !S_ISREG(opening.st.st_mode)) return DosError::AccessDenied;
    opening.fd = std::move(opened.fd);
    return opening;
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
    // fchmod does not accept an O_PATH descriptor, hence the way through /proc. If that fails, the
    // entry is opened again for reading and fchmod is used on that.
    if (chmod(self.c_str(), mode) == 0) return DosError::None;
    // Chosen from the first fstat, before st is overwritten by the check of the second open. That
    // open goes by name again, so the identity has to be checked once more before the mode is set.
    int flags = O_RDONLY | O_NONBLOCK | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0);
    Opened readable = OpenEntry(drive, directory, entry, flags);
    if (!readable.fd.Valid() || fstat(readable.fd.Get(), &st) != 0 || !SameFile(st, expected.st) ||
        fchmod(readable.fd.Get(), mode) != 0) {
        return DosError::AccessDenied;
    }
    return DosError::None;
}

}  // namespace kesto::dos
