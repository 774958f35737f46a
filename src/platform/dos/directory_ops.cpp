// Making and removing directories, deleting and renaming files, and file
// attributes.
#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/dos_attributes.h"
#include "platform/dos/handlers.h"
#include "platform/dos/locate.h"

namespace kesto::dos {

namespace {

// A set request with any bit outside this mask is refused as a whole, before the host file is
// touched.
constexpr uint16_t kSettableAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// Compares device and inode because two paths can reach one directory through separate
// descriptors. A failed fstat counts as different, which makes RenameFile refuse to rename a
// directory.
bool SameDirectory(const OpenDirectory& a, const OpenDirectory& b) {
    struct stat sa = {};
    struct stat sb = {};
    return fstat(a.fd.Get(), &sa) == 0 && fstat(b.fd.Get(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Renames without ever replacing an existing host entry.
int RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to) {
    if (renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two errors can mean that the flag is not supported, so they lead to the fallback;
    // others, such as EEXIST for a taken name, are the final answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without RENAME_NOREPLACE: look first, then rename.
    struct stat st {};
    // Without following links, a link whose target is missing still counts as a taken name.
    if (fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

DosError MakeDirectory(DosState& dos, const uint8_t* path) {
    Result<Located> at = Locate(dos, path, DosError::PathNotFound);
    if (!at.Ok()) return at.Error();
    // An existing entry of whatever kind blocks the name, as do a device name and a path without a
    // last name, such as the root.
    if (at->device || !at->name || at->entry) return DosError::AccessDenied;
    std::string name = at->name->Text();
    if (mkdirat(at->directory.fd.Get(), name.c_str(), 0777) != 0) {
        return errno == ENOENT ? DosError::PathNotFound : DosError::AccessDenied;
    }
    // The view changes after the host call has succeeded, so a failure leaves it as it was. The
    // resolver is told last, once view and directory agree again.
    at->directory.View().Add(HostEntry{name, EntryKind::Directory});
    dos.resolver.Changed(at->directory);
    return DosError::None;
}

DosError RemoveDirectory(DosState& dos, const uint8_t* path) {
    Result<Located> at = Locate(dos, path, DosError::PathNotFound);
    if (!at.Ok()) return at.Error();
    // The root, ".", "..": the drive's current directory is its root, and
    // DOS does not remove a directory by those names.
    if (!at->name) return DosError::RemoveCurrentDirectory;
    if (at->device || !at->entry) return DosError::PathNotFound;
    Result<Target> target = dos.resolver.Examine(*at->drive, at->directory, *at->entry);
    // A directory call reports a missing target as a missing path, so the file error is
    // translated.
    if (!target.Ok()) return target.Error() == DosError::FileNotFound ? DosError::PathNotFound : target.Error();
    if (target->kind != EntryKind::Directory) return DosError::PathNotFound;
    // The target's kind was tested first: a link to a file gives PathNotFound, while a link to a
    // directory arrives here and is refused, since AT_REMOVEDIR does not remove links.
    if (at->entry->kind == EntryKind::Link) return DosError::AccessDenied;
    if (unlinkat(at->directory.fd.Get(), at->entry->hostName.c_str(), AT_REMOVEDIR) != 0) {
        // Not empty includes host entries DOS does not show.
        return errno == ENOENT ? DosError::PathNotFound : DosError::AccessDenied;
    }
    at->directory.View().Remove(at->entry->hostName);
    dos.resolver.Changed(at->directory);
    return DosError::None;
}

DosError DeleteFile(DosState& dos, const uint8_t* path) {
    Result<Located> at = Locate(dos, path, DosError::FileNotFound);
    if (!at.Ok()) return at.Error();
    if (at->device || !at->name) return DosError::AccessDenied;
    if (!at->entry) return DosError::FileNotFound;
    Result<Target> target = dos.resolver.Examine(*at->drive, at->directory, *at->entry);
    if (!target.Ok()) return target.Error();
    // The host's unlink asks for write permission on the directory, not on the file, so DOS's
    // read-only protection has to be enforced here. Directories are refused by the same test.
    if (target->kind != EntryKind::File || (target->st.st_mode & S_IWUSR) == 0) return DosError::AccessDenied;
    // The lookup goes by device and inode, so a file opened under another name or through a link
    // is found too. The host itself would let an open file be unlinked.
    if (dos.files.IsOpen(target->st.st_dev, target->st.st_ino)) return DosError::AccessDenied;
    // A link inside the drive is removed itself; what it points to stays.
    if (unlinkat(at->directory.fd.Get(), at->entry->hostName.c_str(), 0) != 0) {
        return errno == ENOENT ? DosError::FileNotFound : DosError::AccessDenied;
    }
    // Removing a 1,200-byte file reports a growth of -1200 to the drive. Removing a link reports
    // nothing, because the target keeps its bytes.
    if (at->entry->kind == EntryKind::File) dos.drives.Grew(*at->drive, -static_cast<int64_t>(target->st.st_size));
    at->directory.View().Remove(at->entry->hostName);
    dos.resolver.Changed(at->directory);
    return DosError::None;
}

// The order of the checks decides which error the caller sees. Both paths are parsed before either
// is looked up, so a malformed destination is reported even if the source does not exist. A source
// file missing from an existing directory is reported after the drive comparison, so with two
// different drives the answer is NotSameDevice.
DosError RenameFile(DosState& dos, const uint8_t* from, const uint8_t* to) {
    Result<DosPath> fromPath = ParseDosPath(from, dos.drives.Current());
    if (!fromPath.Ok()) return fromPath.Error();
    Result<DosPath> toPath = ParseDosPath(to, dos.drives.Current());
    if (!toPath.Ok()) return toPath.Error();
    Result<Located> source = Locate(dos, *fromPath, DosError::FileNotFound);
    if (!source.Ok()) return source.Error();
    if (toPath->drive != fromPath->drive) return DosError::NotSameDevice;
    Result<Located> destination = Locate(dos, *toPath, DosError::PathNotFound);
    if (!destination.Ok()) return destination.Error();
    if (source->device || destination->device || !source->name || !destination->name) return DosError::AccessDenied;
    if (!source->entry) return DosError::FileNotFound;
    Result<Target> target = dos.resolver.Examine(*source->drive, source->directory, *source->entry);
    if (!target.Ok()) return target.Error();
    // This also refuses a rename to the name the entry already has, because the destination lookup
    // then finds the source itself.
    if (destination->entry) return DosError::AccessDenied;
    // DOS renames a directory in place but does not move it.
    if (target->kind == EntryKind::Directory && !SameDirectory(source->directory, destination->directory)) {
        return DosError::AccessDenied;
    }
    if (target->kind == EntryKind::File && dos.files.IsOpen(target->st.st_dev, target->st.st_ino)) {
        return DosError::AccessDenied;
    }
    std::string newName = destination->name->Text();
    int error =
        RenameNoReplace(source->directory.fd.Get(), source->entry->hostName, destination->directory.fd.Get(), newName);
    if (error != 0) {
        // Two directories on one DOS drive can still lie on different host file systems, and the
        // host cannot rename across them.
        if (error == EXDEV) return DosError::NotSameDevice;
        return error == ENOENT ? DosError::FileNotFound : DosError::AccessDenied;
    }
    source->directory.View().Remove(source->entry->hostName);
    dos.resolver.Changed(source->directory);
    // The entry's own kind is carried over, not the target's, so a renamed link is still a link in
    // the view. Source and destination may be the same directory; the removal and the addition
    // then both apply to it.
    destination->directory.View().Add(HostEntry{newName, source->entry->kind});
    dos.resolver.Changed(destination->directory);
    return DosError::None;
}

// A get returns the attributes derived from the host entry, a set returns the requested word. Set
// is the highest operation accepted; larger values fail before the path is looked at.
Result<uint16_t> FileAttributes(DosState& dos, const uint8_t* path, uint8_t op, uint16_t attributes) {
    if (op > static_cast<uint8_t>(AttributeOp::Set)) return DosError::InvalidFunction;
    bool set = op == static_cast<uint8_t>(AttributeOp::Set);
    Result<Located> at = Locate(dos, path, DosError::FileNotFound);
    if (!at.Ok()) return at.Error();
    if (at->device) return DosError::FileNotFound;
    // A path without a last name, such as the root, has no entry to examine: it reads as a plain
    // directory and cannot be changed.
    if (!at->name) return set ? Result<uint16_t>(DosError::AccessDenied) : Result<uint16_t>(uint16_t{kAttrDirectory});
    if (!at->entry) return DosError::FileNotFound;
    Result<Target> target = dos.resolver.Examine(*at->drive, at->directory, *at->entry);
    if (!target.Ok()) return target.Error();
    uint8_t current = AttributesOf(at->entry->hostName, target->st);
    if (!set) return uint16_t{current};
    if ((attributes & ~kSettableAttributes) != 0) return DosError::AccessDenied;
    // Only read-only has a host counterpart (the write permission); hidden
    // comes from the host name and cannot be set, system and archive are
    // not kept.
    mode_t mode = target->st.st_mode & 07777;
    // Read-only clears all three write bits, but lifting it restores the owner's alone: 0664
    // becomes 0444 and then 0644. The owner's bit is also the one DeleteFile tests.
    mode_t wanted = (attributes & kAttrReadOnly) != 0 ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
    // An unchanged mode needs no host call, so setting just hidden, system or archive on a
    // writable file succeeds without effect.
    if (wanted != mode) {
        DosError error = dos.resolver.ChangeMode(*at->drive, at->directory, *at->entry, wanted, *target);
        if (error != DosError::None) return error;
    }
    return attributes;
}

}  // namespace kesto::dos
