// Creating, committing and discarding the temporaries of function 0xCD.
//
// A temporary is first created under a scratch name, locked (flock) for as
// long as it is open, and then renamed after its own inode number and the
// DOS name it is to replace, so that the handle and that name alone lead
// back to it. Commit renames it over the file
// it replaces; the rename is atomic, so a host killed at any moment leaves
// the old file or the new one, never a half-written one.
#include "platform/dos/replace.h"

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

namespace kesto::dos {

namespace {

constexpr int kScratchAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool ReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

std::string TemporaryName(ino_t ino, const Name83& target) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx-", static_cast<unsigned long long>(ino));
    return std::string(kTemporaryPrefix) + text + target.Text();
}

std::string ScratchName() {
    static std::atomic<uint64_t> counter{0};
    char text[48];
    std::snprintf(text, sizeof text, "new-%ld-%llu", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(counter.fetch_add(1)));
    return std::string(kTemporaryPrefix) + text;
}

// Readers of the old file keep reading it after the replacement; a writer
// would lose what it writes, so a file open for writing is not replaced.
bool OpenForWriting(DosState& dos, const struct stat& st) {
    return !dos.files.SharingAllows(st.st_dev, st.st_ino, kAccessWrite | kDenyWrite);
}

// The file a path names must be replaceable as DOS would let it be created:
// a plain file, writable, not being written.
DosError CheckReplaceable(DosState& dos, const Located& at) {
    if (!at.entry) return DosError::None;
    if (at.entry->kind == EntryKind::Link) return DosError::InvalidFunction;
    Result<Target> target = dos.resolver.Examine(*at.drive, at.directory, *at.entry);
    if (!target.Ok()) return target.Error() == DosError::FileNotFound ? DosError::AccessDenied : target.Error();
    if (target->kind != EntryKind::File || ReadOnly(target->st)) return DosError::AccessDenied;
    if (OpenForWriting(dos, target->st)) return DosError::SharingViolation;
    return DosError::None;
}

Result<Located> LocateTarget(DosState& dos, const uint8_t* path) {
    Result<Located> at = Locate(dos, path, DosError::PathNotFound);
    if (!at.Ok()) return at.Error();
    if (at->device || !at->name) return DosError::AccessDenied;
    return at;
}

Result<uint16_t> Create(DosState& dos, const uint8_t* path) {
    Result<Located> at = LocateTarget(dos, path);
    if (!at.Ok()) return at.Error();
    if (DosError error = CheckReplaceable(dos, *at); error != DosError::None) return error;
    if (!dos.files.HasRoom()) return DosError::TooManyOpenFiles;

    int dirFd = at->directory.fd.Get();
    Opened created;
    std::string scratch;
    for (int attempt = 0; attempt < kScratchAttempts && !created.fd.Valid(); ++attempt) {
        scratch = ScratchName();
        created = OpenBeneath(dirFd, scratch, O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK, Links::Refuse, 0666);
        if (!created.fd.Valid() && created.error != EEXIST) return DosError::AccessDenied;
    }
    if (!created.fd.Valid()) return DosError::AccessDenied;
    Fd fd = std::move(created.fd);
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    struct stat st {};
    std::string name;
    if (flock(fd.Get(), LOCK_EX) == 0 && fstat(fd.Get(), &st) == 0) {
        name = TemporaryName(st.st_ino, *at->name);
        if (renameat(dirFd, scratch.c_str(), dirFd, name.c_str()) != 0) name.clear();
    }
    if (name.empty()) {
        unlinkat(dirFd, scratch.c_str(), 0);
        return DosError::AccessDenied;
    }
    dos.resolver.Changed(at->directory);

    FileEntry file;
    file.fd = std::move(fd);
    file.drive = at->drive->index;
    file.openMode = kAccessReadWrite;
    file.attribute = kAttrArchive;
    file.name = *at->name;  // open files show the name being written
    file.dev = st.st_dev;
    file.ino = st.st_ino;
    file.stamp = StampOf(st.st_mtim);
    Result<uint16_t> handle = dos.files.Add(std::move(file));
    if (!handle.Ok()) unlinkat(dirFd, name.c_str(), 0);
    return handle;
}

// The temporary an open handle holds, found beside the path it was made for.
struct Held {
    Located at;
    std::string name;
    struct stat st {};
};

Result<Held> FindHeld(DosState& dos, const uint8_t* path, uint16_t handle) {
    FileEntry* file = dos.files.Get(handle);
    if (file == nullptr || file->device != Device::None || !file->fd.Valid()) return DosError::InvalidHandle;
    Held held;
    if (fstat(file->fd.Get(), &held.st) != 0) return DosError::InvalidHandle;
    Result<Located> at = LocateTarget(dos, path);
    if (!at.Ok()) return at.Error();
    held.at = std::move(*at);
    held.name = TemporaryName(held.st.st_ino, *held.at.name);
    struct stat named {};
    if (fstatat(held.at.directory.fd.Get(), held.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(named, held.st)) {
        return DosError::InvalidHandle;
    }
    return held;
}

Result<uint16_t> Commit(DosState& dos, const uint8_t* path, uint16_t handle) {
    Result<Held> held = FindHeld(dos, path, handle);
    if (!held.Ok()) return held.Error();
    Located& at = held->at;
    std::string target = at.name->Text();
    int64_t replacedBytes = 0;
    if (at.entry) {
        if (at.entry->kind != EntryKind::File) return DosError::AccessDenied;
        target = at.entry->hostName;
        Result<Target> old = dos.resolver.Examine(*at.drive, at.directory, *at.entry);
        if (old.Ok()) {
            if (old->kind != EntryKind::File || ReadOnly(old->st)) return DosError::AccessDenied;
            if (OpenForWriting(dos, old->st)) return DosError::SharingViolation;
            replacedBytes = static_cast<int64_t>(old->st.st_size);
            // The new contents keep the permissions of the file they replace.
            fchmod(dos.files.Get(handle)->fd.Get(), old->st.st_mode & 07777);
        } else if (old.Error() != DosError::FileNotFound) {
            return old.Error();
        }
    }
    int dirFd = at.directory.fd.Get();
    if (renameat(dirFd, held->name.c_str(), dirFd, target.c_str()) != 0) {
        return errno == ENOENT ? DosError::FileNotFound : DosError::AccessDenied;
    }
    dos.drives.Grew(*at.drive, -replacedBytes);
    if (!at.entry) at.directory.View().Add(HostEntry{target, EntryKind::File});
    dos.resolver.Changed(at.directory);
    if (DosError error = CloseFile(dos, handle); error != DosError::None) return error;
    return uint16_t{0};
}

Result<uint16_t> Discard(DosState& dos, const uint8_t* path, uint16_t handle) {
    Result<Held> held = FindHeld(dos, path, handle);
    if (held.Ok()) {
        Located& at = held->at;
        if (unlinkat(at.directory.fd.Get(), held->name.c_str(), 0) == 0) {
            dos.drives.Grew(*at.drive, -static_cast<int64_t>(held->st.st_size));
        }
        dos.resolver.Changed(at.directory);
    }
    // The handle goes in any case: the caller is done with it.
    if (DosError error = CloseFile(dos, handle); error != DosError::None) return error;
    if (!held.Ok()) return held.Error();
    return uint16_t{0};
}

}  // namespace

Result<uint16_t> ReplaceFile(DosState& dos, uint8_t op, const uint8_t* path, uint16_t handle) {
    if (path == nullptr) return DosError::PathNotFound;
    switch (static_cast<ReplaceOp>(op)) {
        case ReplaceOp::Create: return Create(dos, path);
        case ReplaceOp::Commit: return Commit(dos, path, handle);
        case ReplaceOp::Discard: return Discard(dos, path, handle);
    }
    return DosError::InvalidFunction;
}

}  // namespace kesto::dos
