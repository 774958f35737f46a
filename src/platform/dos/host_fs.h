// The few host file system calls the DOS stand-in is built on: owned file
// descriptors, opening beneath a directory, and reading a directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/dos/directory_view.h"

namespace kesto::dos {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd();
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A descriptor that several holders share; closed when the last lets go.
class SharedFd {
public:
    SharedFd() = default;
    explicit SharedFd(Fd fd) : fd_(std::make_shared<Fd>(std::move(fd))) {}

    int Get() const { return fd_ ? fd_->Get() : -1; }
    bool Valid() const { return fd_ && fd_->Valid(); }

private:
    std::shared_ptr<Fd> fd_;
};

enum class Links : uint8_t { Follow, Refuse };

struct Opened {
    Fd fd;
    int error = 0;  // errno when fd is not valid
};

// Opens path (components separated by "/") beneath dirFd. Nothing outside
// dirFd is ever reached: ".." and absolute symbolic links that would leave it
// fail with EXDEV, loops with ELOOP. With Links::Follow, symbolic links that
// stay beneath dirFd are followed; with Links::Refuse every symbolic link
// fails with ELOOP. Uses openat2 RESOLVE_BENEATH, or, where the kernel lacks
// it, a walk with O_NOFOLLOW that follows no link at all.
Opened OpenBeneath(int dirFd, const std::string& path, int flags, Links links, mode_t mode = 0);

// Every entry of the directory open at fd except "." and "..", in directory
// order. Returns errno, 0 when done.
int ReadDirectory(int fd, std::vector<HostEntry>& entries);

EntryKind KindOf(mode_t mode);

// The attribute bits the host's view of an entry gives: directory,
// read-only when the owner may not write, hidden for dot-files, archive for
// files.
uint8_t AttributesOf(const std::string& hostName, const struct stat& st);

}  // namespace kesto::dos
