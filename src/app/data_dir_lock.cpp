/*
 * Holds a flock on the lock file for as long as a DataDirLock owns the open descriptor. Take
 * returns an object only once the lock is held, and never waits for it. Moving passes the
 * descriptor on, and the destructor closes it, which releases the lock; the file itself stays.
 */
#include "app/data_dir_lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kesto::app {

std::optional<DataDirLock> DataDirLock::Take(const std::filesystem::path& dataDir, Mode mode, std::string& error) {
    const std::filesystem::path path = dataDir / kLockFileName;
    // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep
    // the lock alive.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (flock(fd, (mode == Mode::Host ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) {
            error = mode == Mode::Host
                        ? "the userlog of " + dataDir.string() + " is being changed from the command line; try again"
                        : "a KESTO host is running on " + dataDir.string() +
                              "; stop it first (it keeps the userlog and the passwords open)";
        } else {
            error = "cannot lock " + path.string() + ": " + std::strerror(err);
        }
        return std::nullopt;
    }
    return DataDirLock(fd);
}

// The -1 left behind keeps the moved-from object from closing the descriptor too.
DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace kesto::app
