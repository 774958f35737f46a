// Creating, committing and discarding the temporaries of function 0xCD.
//
// A temporary that replaces a file is created under the name it keeps
// until its commit, beside that file, and locked (flock) for as long as it
// is open. Its handle keeps the directory open and the names, so the commit
// is one host rename over the file it replaces; the rename is atomic, so a
// host killed at any moment leaves the old file or the new one, never a
// half-written one. A temporary for a new file has no name at all until its
// commit links it under the file's name, so nothing ever shows it half
// written and a host that dies leaves nothing behind.
#include "platform/dos/replace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/dos_attributes.h"
#include "platform/dos/handlers.h"
#include "platform/dos/locate.h"
#include "platform/memory/ascii.h"

namespace kesto::dos {

namespace {

constexpr int kNameAttempts = 8;

bool ReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Unique among this process's temporaries by the counter, and among hosts
// by the process number; the name it replaces ends it, for whoever looks.
std::string TemporaryName(const Name83& target) {
    static std::atomic<uint64_t> counter{0};
    static const long process = static_cast<long>(getpid());
    char text[48];
    std::snprintf(text, sizeof text, "%ld-%llu-", process, static_cast<unsigned long long>(counter.fetch_add(1)));
    return std::string(kTemporaryPrefix) + text + target.Text();
}

// Readers of the old file keep reading it after the replacement; a writer
// would lose what it writes, so a file open for writing is not replaced.
bool OpenForWriting(DosState& dos, const struct stat& st) {
    return !dos.files.SharingAllows(st.st_dev, st.st_ino, kAccessWrite | kDenyWrite);
}

// The file as DOS would let it be replaced: a plain file, writable, not
// being written.
DosError CheckReplaceable(DosState& dos, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || ReadOnly(st)) return DosError::AccessDenied;
    if (OpenForWriting(dos, st)) return DosError::SharingViolation;
    return DosError::None;
}

Result<Located> LocateTarget(DosState& dos, const uint8_t* path) {
    Result<Located> at = Locate(dos, path, DosError::PathNotFound);
    if (!at.Ok()) return at.Error();
    if (at->device || !at->name) return DosError::AccessDenied;
    return at;
}

// Where the new contents go: the path's own entry, or for a link the file
// it leads to (found again by its DOS names, so only a file DOS sees and
// the line may reach). A link that leads nowhere is not written through.
Result<Located> LocateReplaced(DosState& dos, Located at) {
    if (!at.entry || at.entry->kind != EntryKind::Link) return at;
    Result<std::vector<Name83>> names = dos.resolver.LinkTarget(*at.drive, at.directory, *at.entry);
    if (!names.Ok()) return names.Error() == DosError::FileNotFound ? DosError::AccessDenied : names.Error();
    if (names->empty()) return DosError::AccessDenied;
    DosPath target;
    target.drive = at.drive->index;
    target.last = names->back().Text();
    names->pop_back();
    target.directories = std::move(*names);
    Result<Located> reached = Locate(dos, target, DosError::PathNotFound);
    if (!reached.Ok()) return reached.Error();
    if (!reached->entry || reached->entry->kind != EntryKind::File) return DosError::AccessDenied;
    return reached;
}

// A file in the directory without a name (O_TMPFILE): nothing shows it,
// and it goes with its handle however the host ends. It is named at the
// commit by its descriptor (LinkOpenFile); invalid where /proc/self/fd,
// which older kernels need for that, is missing, or where the file system
// cannot make such a file.
Fd CreateUnnamed(int dirFd) {
    static const bool canName = access("/proc/self/fd", F_OK) == 0;
    if (!canName) return Fd{};
    return Fd(openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666));
}

// A temporary under a name of its own, beside the file it replaces, locked
// for as long as it is open so that no sweep for leftovers takes it.
Result<Fd> CreateNamed(int dirFd, const Name83& target, Replacement& replacement) {
    Opened created;
    for (int attempt = 0; attempt < kNameAttempts && !created.fd.Valid(); ++attempt) {
        replacement.temporary = TemporaryName(target);
        created = OpenBeneath(dirFd, replacement.temporary, O_RDWR | O_CREAT | O_EXCL, Links::Refuse, 0666);
        if (!created.fd.Valid() && created.error != EEXIST) return DosError::AccessDenied;
    }
    if (!created.fd.Valid()) return DosError::AccessDenied;
    if (flock(created.fd.Get(), LOCK_EX) != 0) {
        unlinkat(dirFd, replacement.temporary.c_str(), 0);
        return DosError::AccessDenied;
    }
    return std::move(created.fd);
}

// Gives the file open at fd the host name name in dirFd; fails with EEXIST
// when that name is taken. The link is made through the descriptor, so it
// is this very file whatever happens to names meanwhile: by the descriptor
// itself where the kernel lets its opener do that (Linux 6.10 on; the
// cheaper call, with no path through /proc to resolve), otherwise through
// its /proc/self/fd entry.
int LinkOpenFile(int fd, int dirFd, const std::string& name) {
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        // A name taken is the answer; anything else (older kernels refuse
        // with ENOENT) is asked again through the /proc entry, which answers.
        if (errno == EEXIST) return errno;
    }
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    byDescriptor.store(false, std::memory_order_relaxed);
    return 0;
}

// An unnamed temporary whose target has appeared meanwhile gets a name
// beside it, to be renamed over it as any replacement is. It is locked
// before it has a name, so no sweep for leftovers ever takes it. Once named
// it is known by its identity, as every named temporary is.
DosError NameTemporary(Replacement& held, FileEntry& file) {
    int fd = file.fd.Get();
    if (flock(fd, LOCK_EX) != 0) return DosError::AccessDenied;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        held.temporary = TemporaryName(held.requested);
        int error = LinkOpenFile(fd, held.directory.fd.Get(), held.temporary);
        if (error == EEXIST) continue;
        if (error != 0) break;
        struct stat st {};
        if (fstat(fd, &st) == 0) {
            file.dev = st.st_dev;
            file.ino = st.st_ino;
            return DosError::None;
        }
        unlinkat(held.directory.fd.Get(), held.temporary.c_str(), 0);
        break;
    }
    held.temporary.clear();
    return DosError::AccessDenied;
}

Result<uint16_t> Create(DosState& dos, const uint8_t* path) {
    Result<Located> asked = LocateTarget(dos, path);
    if (!asked.Ok()) return asked.Error();
    Name83 requested = *asked->name;
    Result<Located> at = LocateReplaced(dos, std::move(*asked));
    if (!at.Ok()) return at.Error();
    auto replacement = std::make_shared<Replacement>();
    replacement->requested = requested;
    // Locate took the path, so it ends within kMaxPathBytes.
    std::copy_n(path, TextLength(path, kMaxPathBytes) + 1, replacement->madePath.begin());
    replacement->madeOnDrive = dos.drives.Current();
    replacement->drive = at->drive->index;
    replacement->target = at->entry ? at->entry->hostName : at->name->Text();
    if (at->entry) {
        if (at->entry->kind != EntryKind::File) return DosError::AccessDenied;
        Result<Target> old = dos.resolver.Examine(*at->drive, at->directory, *at->entry);
        if (!old.Ok()) return old.Error() == DosError::FileNotFound ? DosError::AccessDenied : old.Error();
        if (DosError error = CheckReplaceable(dos, old->st); error != DosError::None) return error;
        replacement->replacing = true;
        replacement->dev = old->st.st_dev;
        replacement->ino = old->st.st_ino;
    }
    if (!dos.files.HasRoom()) return DosError::TooManyOpenFiles;

    int dirFd = at->directory.fd.Get();
    FileEntry file;
    // A new file is written where no name shows it and gets its name in one
    // step at the commit; a replacement needs a name beside the old file.
    Fd fd = replacement->replacing ? Fd{} : CreateUnnamed(dirFd);
    if (fd.Valid()) {
        // Nothing but this handle reaches a file without a name, so no other
        // open can be it: it goes without an identity (device and inode 0)
        // until it gets a name. It is empty and made this moment.
        file.stamp = StampOf(HostNow());
    } else {
        Result<Fd> named = CreateNamed(dirFd, *at->name, *replacement);
        if (!named.Ok()) return named.Error();
        fd = std::move(*named);
        dos.resolver.Changed(at->directory);
        struct stat st {};
        if (fstat(fd.Get(), &st) != 0) {
            unlinkat(dirFd, replacement->temporary.c_str(), 0);
            return DosError::AccessDenied;
        }
        file.dev = st.st_dev;
        file.ino = st.st_ino;
        file.stamp = StampOf(st.st_mtim);
    }

    file.fd = std::move(fd);
    file.drive = at->drive->index;
    file.openMode = kAccessReadWrite;
    file.attribute = kAttrArchive;
    file.name = requested;  // open files show the name being written
    replacement->directory = std::move(at->directory);
    file.replacement = replacement;
    Result<uint16_t> handle = dos.files.Add(std::move(file));
    if (!handle.Ok() && !replacement->temporary.empty()) {
        unlinkat(replacement->directory.fd.Get(), replacement->temporary.c_str(), 0);
    }
    return handle;
}

// The temporary an open handle holds, made for the path given.
Result<Replacement*> FindHeld(DosState& dos, const uint8_t* path, uint16_t handle) {
    FileEntry* file = dos.files.Get(handle);
    if (file == nullptr || !file->replacement || !file->fd.Valid()) return DosError::InvalidHandle;
    Replacement& held = *file->replacement;
    // The very text it was made for, with the same current drive, names it
    // without parsing the path again (the usual case: COPY commits every
    // file so).
    size_t length = TextLength(path, kMaxPathBytes);
    bool asMade = dos.drives.Current() == held.madeOnDrive && length < kMaxPathBytes &&
                  std::equal(path, path + length + 1, held.madePath.begin());
    if (!asMade) {
        Result<DosPath> parsed = ParseDosPath(path, dos.drives.Current());
        if (!parsed.Ok()) return parsed.Error();
        Result<Name83> name = PlainName(parsed->last, DosError::PathNotFound);
        if (!name.Ok()) return name.Error();
        if (parsed->drive != held.drive || *name != held.requested) return DosError::InvalidHandle;
    }
    // A named temporary must still be the file the handle writes; an
    // unnamed one is reached through the handle alone.
    struct stat named {};
    if (!held.temporary.empty() &&
        (fstatat(held.directory.fd.Get(), held.temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
         named.st_dev != file->dev || named.st_ino != file->ino)) {
        return DosError::InvalidHandle;
    }
    return &held;
}

// Gives an unnamed temporary the target's name when nothing has taken it
// meanwhile: done, with no rename. When something has, names the temporary
// so that it replaces that file as usual.
Result<bool> LinkIntoPlace(DosState& dos, Replacement& held, uint16_t handle) {
    if (!held.temporary.empty()) return false;
    FileEntry& file = *dos.files.Get(handle);
    int error = LinkOpenFile(file.fd.Get(), held.directory.fd.Get(), held.target);
    if (error == 0) return true;
    if (error == ENOENT) return DosError::FileNotFound;
    if (error != EEXIST) return DosError::AccessDenied;
    if (DosError named = NameTemporary(held, file); named != DosError::None) return named;
    return false;
}

Result<uint16_t> Commit(DosState& dos, const uint8_t* path, uint16_t handle) {
    Result<Replacement*> found = FindHeld(dos, path, handle);
    if (!found.Ok()) return found.Error();
    Replacement& held = **found;
    Result<bool> linked = LinkIntoPlace(dos, held, handle);
    if (!linked.Ok()) return linked.Error();
    int dirFd = held.directory.fd.Get();
    int64_t replacedBytes = 0;
    bool exists = false;
    if (!*linked) {
        struct stat old {};
        exists = fstatat(dirFd, held.target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists) {
            if (DosError error = CheckReplaceable(dos, old); error != DosError::None) return error;
            replacedBytes = static_cast<int64_t>(old.st_size);
            // The new contents keep the permissions of the file they replace.
            fchmod(dos.files.Get(handle)->fd.Get(), old.st_mode & 07777);
        }
        if (renameat(dirFd, held.temporary.c_str(), dirFd, held.target.c_str()) != 0) {
            return errno == ENOENT ? DosError::FileNotFound : DosError::AccessDenied;
        }
    }
    Drive* drive = dos.drives.Of(held.drive);
    if (drive != nullptr) dos.drives.Grew(*drive, -replacedBytes);
    if (!exists) held.directory.View().Add(HostEntry{held.target, EntryKind::File});
    dos.resolver.Changed(held.directory);
    if (DosError error = CloseFile(dos, handle); error != DosError::None) return error;
    return uint16_t{0};
}

Result<uint16_t> Discard(DosState& dos, const uint8_t* path, uint16_t handle) {
    Result<Replacement*> found = FindHeld(dos, path, handle);
    if (found.Ok()) {
        Replacement& held = **found;
        // An unnamed temporary goes when its handle is closed.
        struct stat st {};
        if (fstat(dos.files.Get(handle)->fd.Get(), &st) == 0 &&
            (held.temporary.empty() || unlinkat(held.directory.fd.Get(), held.temporary.c_str(), 0) == 0)) {
            if (Drive* drive = dos.drives.Of(held.drive)) dos.drives.Grew(*drive, -static_cast<int64_t>(st.st_size));
        }
        if (!held.temporary.empty()) dos.resolver.Changed(held.directory);
    }
    // The handle goes in any case: the caller is done with it.
    if (DosError error = CloseFile(dos, handle); error != DosError::None) return error;
    if (!found.Ok()) return found.Error();
    return uint16_t{0};
}

// Whether other is the file the temporary replaces, or the temporary.
Result<uint16_t> Replaces(DosState& dos, uint16_t handle, uint16_t other) {
    FileEntry* file = dos.files.Get(handle);
    FileEntry* read = dos.files.Get(other);
    if (file == nullptr || !file->replacement || read == nullptr) return DosError::InvalidHandle;
    if (read->device != Device::None) return uint16_t{0};
    const Replacement& held = *file->replacement;
    // A temporary still without a name has no identity: only its own
    // handles are it.
    bool same = read == file || (file->ino != 0 && read->dev == file->dev && read->ino == file->ino) ||
                (held.replacing && read->dev == held.dev && read->ino == held.ino);
    return static_cast<uint16_t>(same ? 1 : 0);
}

}  // namespace

Result<uint16_t> ReplaceFile(DosState& dos, uint8_t op, const uint8_t* path, uint16_t handle, uint16_t other) {
    if (static_cast<ReplaceOp>(op) == ReplaceOp::Replaces) return Replaces(dos, handle, other);
    if (path == nullptr) return DosError::PathNotFound;
    switch (static_cast<ReplaceOp>(op)) {
        case ReplaceOp::Create: return Create(dos, path);
        case ReplaceOp::Commit: return Commit(dos, path, handle);
        case ReplaceOp::Discard: return Discard(dos, path, handle);
        case ReplaceOp::Replaces: break;
    }
    return DosError::InvalidFunction;
}

}  // namespace kesto::dos
