/*
 * Opens host files beneath a directory descriptor, owns such descriptors, reads directories and
 * turns host modes into entry kinds and DOS attribute bits. OpenBeneath lets the kernel confine
 * the path through openat2; once that call proves to be missing, later opens go straight to a walk
 * made here, one component at a time. Failures are reported as errno values, not as DosError.
 */
#include "platform/dos/host_fs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "frame/dos_attributes.h"

namespace kesto::dos {

namespace {

// Cleared at the first ENOSYS. Relaxed order is enough: a thread that still reads true merely gets
// ENOSYS itself and falls back too.
std::atomic<bool> haveOpenat2{true};

// Gives up after eight interrupted or raced attempts; errno then still holds EINTR or EAGAIN for
// the caller to report.
int Openat2(int dirFd, const char* path, const open_how& how) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        long fd = syscall(SYS_openat2, dirFd, path, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // EAGAIN: a rename raced the resolution; it is safe to try again.
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
    return -1;
}

// Without openat2: one component at a time, never following a link.
Opened OpenByWalking(int dirFd, const std::string& path, int flags, mode_t mode) {
    // Owns the directory reached so far, while at is only its number; dirFd stays the caller's and
    // is not closed here.
    Fd current;
    int at = dirFd;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string component = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty component comes from an empty path or a leading, doubled or trailing slash, so
        // absolute paths are refused here too.
        if (component.empty() || component == "..") return Opened{Fd{}, EXDEV};
        if (slash == std::string::npos) {
            int fd = openat(at, component.c_str(), flags | O_NOFOLLOW, mode);
            if (fd < 0) return Opened{Fd{}, errno};
            Fd opened(fd);
            struct stat st {};
            // O_PATH with O_NOFOLLOW opens a link itself instead of failing, so the link has to be
            // recognised afterwards.
            if ((flags & O_PATH) != 0 && fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) return Opened{Fd{}, ELOOP};
            return Opened{std::move(opened), 0};
        }
        int fd = openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // With O_DIRECTORY, a link in the middle of the path fails with ENOTDIR; callers expect
        // ELOOP for it.
        if (fd < 0) return Opened{Fd{}, errno == ENOTDIR ? ELOOP : errno};
        // Closes the previous directory, which had to stay open until the openat above had used
        // it.
        current = Fd(fd);
        at = fd;
        start = slash + 1;
    }
}

}  // namespace

Fd::~Fd() {
    if (fd_ >= 0) close(fd_);
}

Fd& Fd::operator=(Fd&& other) noexcept {
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Opened OpenBeneath(int dirFd, const std::string& path, int flags, Links links, mode_t mode) {
    flags |= O_CLOEXEC;
    // openat2 rejects O_PATH combined with O_NOCTTY.
    if ((flags & O_PATH) == 0) flags |= O_NOCTTY;
    if (haveOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags);
        // openat2 fails with EINVAL on a mode that no creating flag goes with, where openat
        // ignores it.
        how.mode = (flags & O_CREAT) != 0 ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        if (links == Links::Refuse) how.resolve |= RESOLVE_NO_SYMLINKS;
        int fd = Openat2(dirFd, path.c_str(), how);
        if (fd >= 0) return Opened{Fd(fd), 0};
        if (errno != ENOSYS) return Opened{Fd{}, errno};
        haveOpenat2.store(false, std::memory_order_relaxed);
    }
    if (path == ".") {
        int fd = openat(dirFd, ".", flags, mode);
        return fd >= 0 ? Opened{Fd(fd), 0} : Opened{Fd{}, errno};
    }
    return OpenByWalking(dirFd, path, flags, mode);
}

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

// Appends to entries without clearing them; after an error, those already read remain.
int ReadDirectory(int fd, std::vector<HostEntry>& entries) {
    // The offset belongs to the open descriptor, so a second reading would otherwise start where
    // the last one ended.
    if (lseek(fd, 0, SEEK_SET) < 0) return errno;
    // Left uninitialised: the kernel fills what it returns.
    constexpr size_t kSpace = 32 * 1024;
    std::unique_ptr<char[]> space = std::make_unique_for_overwrite<char[]>(kSpace);
    char* buffer = space.get();
    while (true) {
        long count = syscall(SYS_getdents64, fd, buffer, kSpace);
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) return 0;
        // Room for as many entries as the shortest records would make.
        size_t room = entries.size() + static_cast<size_t>(count) / 24;
        // Doubling at least keeps a large directory from reallocating at every buffer: a full one
        // asks room for 32768 / 24 = 1365 more.
        if (room > entries.capacity()) entries.reserve(std::max(room, entries.capacity() * 2));
        for (long at = 0; at < count;) {
            // struct linux_dirent64: d_ino (8), d_off (8), d_reclen (2), d_type (1), d_name.
            const char* record = buffer + at;
            uint16_t length = 0;
            std::memcpy(&length, record + 16, sizeof length);
            uint64_t ino = 0;
            std::memcpy(&ino, record, sizeof ino);
            auto type = static_cast<unsigned char>(record[18]);
            const char* name = record + 19;
            // Advanced before any continue below, or a skipped entry would be read forever.
            at += length;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            EntryKind kind = EntryKind::Other;
            switch (type) {
                case DT_REG: kind = EntryKind::File; break;
                case DT_DIR: kind = EntryKind::Directory; break;
                case DT_LNK: kind = EntryKind::Link; break;
                // Some file systems give no type; an entry that cannot be examined is left out.
                case DT_UNKNOWN: {
                    struct stat st {};
                    if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                    kind = KindOf(st.st_mode);
                    break;
                }
                default: break;
            }
            entries.push_back(HostEntry{name, kind, static_cast<ino_t>(ino)});
        }
    }
}

// A file ".profile" with mode 0444 gets archive, read-only and hidden.
uint8_t AttributesOf(const std::string& hostName, const struct stat& st) {
    uint8_t attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= kAttrDirectory;
    } else {
        attributes |= kAttrArchive;
    }
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    if (!hostName.empty() && hostName.front() == '.') attributes |= kAttrHidden;
    return attributes;
}

}  // namespace kesto::dos
