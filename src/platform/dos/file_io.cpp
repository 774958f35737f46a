// Create, open, close, read, write, seek and the date and time of open
// files.
#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/dos_attributes.h"
#include "platform/dos/handlers.h"
#include "platform/dos/locate.h"

namespace kesto::dos {

namespace {

constexpr uint32_t kMaxFileSize = std::numeric_limits<uint32_t>::max();

// Caps the size where a plain cast would wrap: a 5 GiB file shows as 4294967295 bytes, not as 1
// GiB.
uint32_t DosSize(off_t size) {
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(size), kMaxFileSize));
}

// Only the owner's write bit decides, whatever the host would let this process do. CreateFile sets
// and clears the same bit for the read-only attribute.
bool ReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Takes over the descriptor and builds the entry for FileTable::Add, which fills in the slot and
// handle count. The drive and name in at must be set; the directory entry may be absent, as for a
// file just created, and the DOS name then stands in for the host name.
FileEntry FileRecord(Fd fd, const Located& at, const struct stat& st, uint16_t openMode) {
    FileEntry file;
    file.fd = std::move(fd);
    file.drive = at.drive->index;
    file.openMode = openMode;
    file.attribute = AttributesOf(at.entry ? at.entry->hostName : at.name->Text(), st);
    file.name = *at.name;
    file.size = DosSize(st.st_size);
    file.dev = st.st_dev;
    file.ino = st.st_ino;
    file.stamp = StampOf(st.st_mtim);
    return file;
}

// Only NUL can be opened here; the other devices are the host's business.
Result<uint16_t> OpenDevice(DosState& dos, const Name83& name, uint16_t openMode) {
    if (name.Base() != "NUL") return DosError::AccessDenied;
    FileEntry file;
    file.device = Device::Nul;
    file.openMode = openMode;
    file.name = Name83::Blank();
    std::copy_n("NUL", 3, file.name.chars.begin());
    return dos.files.Add(std::move(file));
}

// A file about to be written: its drive, its size and the end the drive's
// size limit lets it grow to.
struct Room {
    Drive* drive = nullptr;
    uint64_t size = 0;
    uint64_t maxEnd = 0;
};

// Works out how far a write may reach. A file of 1000 bytes on a drive with 500 left gets a maxEnd
// of 1500; with nothing left maxEnd equals the size, so bytes already there can still be
// overwritten.
Result<Room> RoomOf(DosState& dos, const FileEntry& file) {
    Room room;
    room.drive = dos.drives.Of(file.drive);
    if (room.drive == nullptr) return DosError::WriteFault;
    // A temporary of function 0xCD is written through its handle alone, so
    // its size is known; any other file may have been changed meanwhile.
    room.size = file.size;
    if (!file.replacement) {
        struct stat st {};
        if (fstat(file.fd.Get(), &st) != 0) return DosError::WriteFault;
        room.size = static_cast<uint64_t>(st.st_size);
    }
    // The headroom is capped before the addition because an unlimited drive reports UINT64_MAX,
    // and adding the size to that would wrap.
    uint64_t maxEnd = room.size + std::min<uint64_t>(dos.drives.Headroom(*room.drive), kMaxFileSize);
    room.maxEnd = std::min<uint64_t>(std::max(maxEnd, room.size), kMaxFileSize);
    return room;
}

// A plain file opened to read, by the host names the views already read
// give (COPY's sources, one after another): none when the usual way must
// answer.
std::optional<Result<uint16_t>> OpenKnownForReading(DosState& dos, const DosPath& path, uint8_t mode) {
    // An empty result sends OpenFile down the full path, which then finds the proper error. So a
    // full table or a drive that is not ready is not reported from here.
    if (path.NamesDirectory() || !dos.files.HasRoom()) return std::nullopt;
    Result<Drive*> drive = dos.drives.Get(path.drive);
    if (!drive.Ok()) return std::nullopt;
    Result<Name83> name = PlainName(path.last, DosError::FileNotFound);
    if (!name.Ok() || IsDeviceName(*name)) return std::nullopt;
    Located at;
    at.drive = *drive;
    at.name = *name;
    at.entry.emplace();
    std::optional<Opening> opened = dos.resolver.OpenKnownFile(**drive, path.directories, *name, *at.entry);
    if (!opened) return std::nullopt;
    // Once the file is open and identified, a sharing conflict is a final answer and not a reason
    // to try the usual way.
    if (!dos.files.SharingAllows(opened->st.st_dev, opened->st.st_ino, mode)) return DosError::SharingViolation;
    return dos.files.Add(FileRecord(std::move(opened->fd), at, opened->st, mode));
}

}  // namespace

// Checks the mode first, then tries the quick way for reads, then the full lookup. A plain file
// opened to read is checked after opening; other opens are examined first, so that a refused open
// for writing leaves the file untouched.
Result<uint16_t> OpenFile(DosState& dos, const uint8_t* path, uint8_t mode) {
    if ((mode & kAccessMask) > kAccessReadWrite || (mode & kSharingMask) > kDenyNone) {
        return DosError::InvalidAccessCode;
    }
    Result<DosPath> parsed = ParseDosPath(path, dos.drives.Current());
    if (!parsed.Ok()) return parsed.Error();
    if ((mode & kAccessMask) == kAccessRead) {
        if (std::optional<Result<uint16_t>> known = OpenKnownForReading(dos, *parsed, mode)) return *known;
    }
    Result<Located> at = Locate(dos, *parsed, DosError::FileNotFound);
    if (!at.Ok()) return at.Error();
    if (at->device) return OpenDevice(dos, *at->name, mode);
    // FileRecord reads the name without a check, so a location that has none must be turned away
    // before that point.
    if (!at->name) return DosError::AccessDenied;
    if (!at->entry) return DosError::FileNotFound;
    uint8_t access = mode & kAccessMask;
    if (access == kAccessRead && at->entry->kind == EntryKind::File) {
        // Opening a plain file to read changes nothing, so it is opened at
        // once and checked through its descriptor.
        if (!dos.files.HasRoom()) return DosError::TooManyOpenFiles;
        Result<Opening> opened = dos.resolver.OpenRegular(at->directory, *at->entry, O_RDONLY);
        if (!opened.Ok()) return opened.Error();
        if (!dos.files.SharingAllows(opened->st.st_dev, opened->st.st_ino, mode)) return DosError::SharingViolation;
        return dos.files.Add(FileRecord(std::move(opened->fd), *at, opened->st, mode));
    }
    Result<Target> target = dos.resolver.Examine(*at->drive, at->directory, *at->entry);
    if (!target.Ok()) return target.Error();
    if (target->kind != EntryKind::File) return DosError::AccessDenied;
    // The attribute is tested here because the host may still allow the open, for instance when
    // running as root.
    if (access != kAccessRead && ReadOnly(target->st)) return DosError::AccessDenied;
    if (!dos.files.SharingAllows(target->st.st_dev, target->st.st_ino, mode)) return DosError::SharingViolation;
    if (!dos.files.HasRoom()) return DosError::TooManyOpenFiles;
    int flags = access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR;
    Result<Fd> fd = dos.resolver.OpenFile(*at->drive, at->directory, *at->entry, flags, *target);
    if (!fd.Ok()) return fd.Error();
    return dos.files.Add(FileRecord(std::move(*fd), *at, target->st, mode));
}

// Truncates an existing file or makes a new one, and returns a read-write handle in both cases,
// even when the read-only attribute is asked for. The table is checked for room before either
// step, so a full table cannot cost a file its contents.
Result<uint16_t> CreateFile(DosState& dos, const uint8_t* path, uint16_t attributes) {
    if ((attributes & (kAttrVolumeLabel | kAttrDirectory)) != 0) return DosError::AccessDenied;
    Result<Located> at = Locate(dos, path, DosError::PathNotFound);
    if (!at.Ok()) return at.Error();
    if (at->device) return OpenDevice(dos, *at->name, kAccessReadWrite);
    if (!at->name) return DosError::AccessDenied;
    if (!dos.files.HasRoom()) return DosError::TooManyOpenFiles;
    bool readOnly = (attributes & kAttrReadOnly) != 0;
    Fd fd;
    if (at->entry) {
        // An existing file is truncated, as DOS does.
        Result<Target> target = dos.resolver.Examine(*at->drive, at->directory, *at->entry);
        // A dangling link is not made into a file.
        if (!target.Ok()) return target.Error() == DosError::FileNotFound ? DosError::AccessDenied : target.Error();
        if (target->kind != EntryKind::File || ReadOnly(target->st)) return DosError::AccessDenied;
        // Any open entry for the file blocks the call whatever its sharing mode, since truncating
        // would take the data away from under that handle.
        if (dos.files.IsOpen(target->st.st_dev, target->st.st_ino)) return DosError::SharingViolation;
        // O_TRUNC empties the file during the open itself, so the checks above must all come
        // before it.
        Result<Fd> opened = dos.resolver.OpenFile(*at->drive, at->directory, *at->entry, O_RDWR | O_TRUNC, *target);
        if (!opened.Ok()) return opened.Error();
        fd = std::move(*opened);
        // The size comes from the examination before the truncation: a file that held 5000 bytes
        // gives 5000 back to the drive.
        dos.drives.Grew(*at->drive, -static_cast<int64_t>(target->st.st_size));
        // The mask clears the three write bits, so 0644 becomes 0444. The descriptor is already
        // open for writing and keeps that right.
        if (readOnly) fchmod(fd.Get(), target->st.st_mode & 07555);
    } else {
        std::string name = at->name->Text();
        // O_EXCL makes the creation fail if the name has appeared on the host since the lookup, so
        // nothing found there is overwritten.
        Opened created = OpenBeneath(at->directory.fd.Get(), name, O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK,
                                     Links::Refuse, readOnly ? 0444 : 0666);
        if (!created.fd.Valid()) return created.error == ENOENT ? DosError::PathNotFound : DosError::AccessDenied;
        fd = std::move(created.fd);
        fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
        // The name is entered in the directory's view and the resolver is told of the change,
        // because both hold what was read before the file existed.
        at->directory.View().Add(HostEntry{name, EntryKind::File});
        dos.resolver.Changed(at->directory);
    }
    struct stat st {};
    // Read again after opening, so the entry gets the size and time of the file as it is now and
    // not those from before the truncation.
    if (fstat(fd.Get(), &st) != 0) return DosError::AccessDenied;
    return dos.files.Add(FileRecord(std::move(fd), *at, st, kAccessReadWrite));
}

// Frees the handle first and stamps afterwards. The table hands the entry back only when its last
// handle goes, and the descriptor lives on in that entry until this function returns. While
// another handle shares the entry, nothing is stamped.
DosError CloseFile(DosState& dos, uint16_t handle) {
    Result<std::optional<FileEntry>> closed = dos.files.Close(handle);
    if (!closed.Ok()) return closed.Error();
    if (!*closed || (*closed)->device != Device::None) return DosError::None;
    FileEntry& file = **closed;
    // DOS stamps a written file with its own clock when the file is closed,
    // unless the caller set the stamp.
    if (file.stampSet) {
        // The access time is left alone. Stamping has to follow the last write, which would
        // otherwise replace the time with the host's. A failure here does not make the close fail.
        timespec times[2] = {{0, UTIME_OMIT}, HostTimeOf(file.stamp)};
        futimens(file.fd.Get(), times);
    } else if (file.written && dos.clock.Shifted()) {
        timespec times[2] = {{0, UTIME_OMIT}, dos.clock.NowOnHost()};
        futimens(file.fd.Get(), times);
    }
    return DosError::None;
}

// Reads until the buffer is full or the file ends, and returns the count, so a short count means
// the end or an error after some data. The count is returned in 16 bits, so the buffer must not
// exceed 65535 bytes.
Result<uint16_t> ReadFile(DosState& dos, uint16_t handle, std::span<uint8_t> buffer) {
    FileEntry* file = dos.files.Get(handle);
    if (file == nullptr) return DosError::InvalidHandle;
    if (file->device != Device::None) return uint16_t{0};
    if (file->Access() == kAccessWrite) return DosError::AccessDenied;
    size_t done = 0;
    while (done < buffer.size()) {
        // Reading at an explicit offset makes the entry's position the one that counts; the
        // descriptor's own offset plays no part.
        ssize_t got = pread(file->fd.Get(), buffer.data() + done, buffer.size() - done,
                            static_cast<off_t>(file->position) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && done == 0) return DosError::ReadFault;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    file->position += static_cast<uint32_t>(done);
    dos.files.Sync(*file);
    return static_cast<uint16_t>(done);
}

// Writes at the entry's position as far as the drive's limit and the disk allow. Running out of
// space is not an error here: the caller sees a count smaller than it asked for. A device takes
// everything and reports the full count.
Result<uint16_t> WriteFile(DosState& dos, uint16_t handle, std::span<const uint8_t> data) {
    FileEntry* file = dos.files.Get(handle);
    if (file == nullptr) return DosError::InvalidHandle;
    if (file->device != Device::None) return static_cast<uint16_t>(data.size());
    if (file->Access() == kAccessRead) return DosError::AccessDenied;
    Result<Room> room = RoomOf(dos, *file);
    if (!room.Ok()) return room.Error();
    Drive* drive = room->drive;
    uint64_t size = room->size;
    uint64_t maxEnd = room->maxEnd;
    uint64_t position = file->position;

    if (data.empty()) {
        // A write of nothing sets the file's end at the position, as in DOS.
        uint64_t end = std::min(position, maxEnd);
        if (ftruncate(file->fd.Get(), static_cast<off_t>(end)) != 0) return DosError::WriteFault;
        // This can go either way: in a file of 1000 bytes, position 100 gives -900 and position
        // 2000 gives +1000 if the limit allows it.
        dos.drives.Grew(*drive, static_cast<int64_t>(end) - static_cast<int64_t>(size));
        file->size = static_cast<uint32_t>(std::min<uint64_t>(end, kMaxFileSize));
        file->written = true;
        dos.files.Sync(*file);
        return uint16_t{0};
    }
    size_t wanted = data.size();
    if (position >= maxEnd) {
        wanted = position < size ? std::min<uint64_t>(wanted, size - position) : 0;
    } else {
        // With a maxEnd of 1500 and the position at 1200, a request for 1000 bytes is cut to 300.
        wanted = static_cast<size_t>(std::min<uint64_t>(wanted, maxEnd - position));
    }
    size_t done = 0;
    while (done < wanted) {
        ssize_t put = pwrite(file->fd.Get(), data.data() + done, wanted - done, static_cast<off_t>(position + done));
        if (put < 0 && errno == EINTR) continue;
        // A full disk (or quota) shows as fewer bytes written.
        if (put < 0 && done == 0 && errno != ENOSPC && errno != EDQUOT && errno != EFBIG) return DosError::WriteFault;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    uint64_t end = std::max(size, position + done);
    dos.drives.Grew(*drive, static_cast<int64_t>(end - size));
    file->position = static_cast<uint32_t>(position + done);
    file->size = static_cast<uint32_t>(std::min<uint64_t>(end, kMaxFileSize));
    // This flag makes CloseFile consider stamping the file and clears the not-written bit that
    // Sync stores, so it is set only when bytes have reached the file.
    if (done > 0) file->written = true;
    dos.files.Sync(*file);
    return static_cast<uint16_t>(done);
}

// Moves only the position, which may lie past the end; the file itself does not change. Devices
// stay at 0.
Result<uint32_t> SeekFile(DosState& dos, uint16_t handle, uint8_t origin, uint32_t offset) {
    FileEntry* file = dos.files.Get(handle);
    if (file == nullptr) return DosError::InvalidHandle;
    if (origin > 2) return DosError::InvalidFunction;
    if (file->device != Device::None) return uint32_t{0};
    int64_t base = 0;
    if (origin == 1) base = file->position;
    if (origin == 2) {
        struct stat st {};
        // The end is asked of the host each time, because the size in the entry may be out of
        // date.
        if (fstat(file->fd.Get(), &st) != 0) return DosError::InvalidHandle;
        base = static_cast<int64_t>(DosSize(st.st_size));
    }
    // From the start the offset is unsigned; from the position or the end
    // it is signed, and DOS lets it wrap below the start.
    int64_t moved = origin == 0 ? int64_t{offset} : base + static_cast<int32_t>(offset);
    // From position 10 an offset of 0xFFFFFFFF is -1 and gives 9; from position 0 it wraps to
    // 4294967295.
    file->position = static_cast<uint32_t>(static_cast<uint64_t>(moved));
    dos.files.Sync(*file);
    return file->position;
}

// Gets or sets the stamp of an open file. For a device both give the current time, and a stamp
// passed in is dropped.
Result<FileStamp> FileTime(DosState& dos, uint16_t handle, uint8_t op, FileStamp stamp) {
    FileEntry* file = dos.files.Get(handle);
    if (file == nullptr) return DosError::InvalidHandle;
    if (op > static_cast<uint8_t>(StampOp::Set)) return DosError::InvalidFunction;
    if (file->device != Device::None) return dos.clock.NowStamp();
    if (op == static_cast<uint8_t>(StampOp::Get)) {
        // A file only read here keeps the stamp it had when it was opened.
        struct stat st {};
        // A stamp set by the caller is not on the host yet, so it has to come from the entry. The
        // entry also answers when the host cannot be asked.
        if (file->stampSet || (!file->written && file->Access() == kAccessRead) || fstat(file->fd.Get(), &st) != 0) {
            return file->stamp;
        }
        return StampOf(st.st_mtim);
    }
    // As in DOS, the stamp is written when the file is closed.
    file->stamp = stamp;
    // From now on FileTime returns this stamp, and CloseFile writes it in place of the clock's
    // time even if more data is written first.
    file->stampSet = true;
    dos.files.Sync(*file);
    return stamp;
}

// Copies up to the given number of 4096-byte blocks between the positions of two handles and
// advances both. The caller learns the byte count and, through sourceEnded, whether the source is
// finished.
Result<uint32_t> CopyHandles(DosState& dos, uint16_t from, uint16_t to, uint16_t blocks, bool& sourceEnded) {
    sourceEnded = false;
    FileEntry* source = dos.files.Get(from);
    FileEntry* target = dos.files.Get(to);
    if (source == nullptr || target == nullptr || from == to) return DosError::InvalidHandle;
    if (source->device != Device::None || target->device != Device::None) return DosError::InvalidFunction;
    if (source->Access() == kAccessWrite || target->Access() == kAccessRead) return DosError::AccessDenied;
    Result<Room> room = RoomOf(dos, *target);
    if (!room.Ok()) return room.Error();
    Drive* drive = room->drive;
    uint64_t size = room->size;
    uint64_t maxEnd = room->maxEnd;
    uint64_t position = target->position;
    // The product is taken in 64 bits. Sixteen blocks ask for 65536 bytes, but with 10000 left
    // before maxEnd only 10000 are wanted.
    uint64_t wanted = std::min<uint64_t>(uint64_t{blocks} * 4096, position < maxEnd ? maxEnd - position : 0);

    // The kernel copy advances these two offsets itself and leaves those of the descriptors alone;
    // the buffered way has to advance them by hand.
    off_t in = source->position;
    off_t out = static_cast<off_t>(position);
    uint64_t done = 0;
    bool full = false;
    std::vector<uint8_t> buffer;
    while (done < wanted) {
        ssize_t moved = copy_file_range(source->fd.Get(), &in, target->fd.Get(), &out, wanted - done, 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            // Where the kernel cannot copy between these files, through a buffer.
            if (buffer.empty()) buffer.resize(64 * 1024);
            ssize_t got = pread(source->fd.Get(), buffer.data(), std::min<uint64_t>(buffer.size(), wanted - done), in);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                moved = got;
            } else {
                moved = pwrite(target->fd.Get(), buffer.data(), static_cast<size_t>(got), out);
                // Both offsets move by what was written, not by what was read, so after a short
                // write the rest is read again on the next pass.
                if (moved > 0) {
                    in += moved;
                    out += moved;
                }
            }
        }
        if (moved == 0) {
            sourceEnded = true;
            break;
        }
        if (moved < 0) {
            if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG) {
                // An error other than lack of space is reported only when nothing has been copied.
                // Later on it just ends the loop, and the bytes already moved are counted.
                if (done == 0) return DosError::WriteFault;
            }
            full = true;
            break;
        }
        done += static_cast<uint64_t>(moved);
        // The size the source had when it was opened ends it: no call more
        // to learn that nothing follows.
        if (static_cast<uint64_t>(in) >= source->size && source->size < kMaxFileSize) {
            // A stored size of kMaxFileSize may stand for a larger file, so it is not taken as the
            // end.
            sourceEnded = true;
            break;
        }
    }
    // Unlike WriteFile, a copy that moves nothing for lack of space is an error. A request for 0
    // blocks is not: nothing was cut from it, so it returns 0.
    if (done == 0 && !sourceEnded && (full || wanted < uint64_t{blocks} * 4096)) return DosError::DiskFull;
    source->position = static_cast<uint32_t>(in);
    uint64_t end = std::max(size, position + done);
    dos.drives.Grew(*drive, static_cast<int64_t>(end - size));
    target->position = static_cast<uint32_t>(position + done);
    target->size = static_cast<uint32_t>(std::min<uint64_t>(end, kMaxFileSize));
    if (done > 0) target->written = true;
    dos.files.Sync(*source);
    dos.files.Sync(*target);
    return static_cast<uint32_t>(done);
}

}  // namespace kesto::dos
