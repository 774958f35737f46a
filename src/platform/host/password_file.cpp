/*
 * Holds the password hashes in a map keyed by record number and mirrors it to a text file. Load
 * fills the map and Find answers from it without touching the disk. Set and Remove change the map
 * first and then have Save write all of it; if that fails they undo their change, so memory keeps
 * matching the file.
 */
#include "platform/host/password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/host/password_hash.h"

namespace kesto::host {
namespace {

constexpr mode_t kPrivateMode = 0600;

// The error number is passed in as a value, so building the message cannot disturb it.
std::string Failure(const std::filesystem::path& path, std::string_view what, int err) {
    return path.string() + ": " + std::string(what) + ": " + std::strerror(err);
}

// Reads the whole file behind fd.
bool ReadAll(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            // A signal may interrupt a read before any data arrives; that is no failure, so the
            // read is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take less than it was given: if 4096 of 10000 bytes go out, the next round
        // sends the other 5904.
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

StoreValue<PasswordFile> PasswordFile::Load(const std::filesystem::path& path) {
    PasswordFile file(path);
    // With O_NOFOLLOW a symbolic link in the file's place is an error. A missing file is not: it
    // gives an empty set, and the first Set creates the file.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {std::move(file), {}};
        return {std::nullopt, Failure(path, "cannot open", errno)};
    }
    struct stat st {};
    std::string text;
    std::string error;
    // The checks use the open descriptor, so the file examined is the file read even if the path
    // changes meanwhile. Each step runs only when those before it succeeded: a mode of 0644 has
    // the bits 044 for others and is set to 0600 before anything is read.
    if (fstat(fd, &st) != 0) {
        error = Failure(path, "cannot examine", errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = path.string() + ": not a regular file";
    } else if ((st.st_mode & 077) != 0 && fchmod(fd, kPrivateMode) != 0) {
        error = Failure(path, "cannot make private", errno);
    } else if (!ReadAll(fd, text)) {
        error = Failure(path, "cannot read", errno);
    }
    close(fd);
    if (!error.empty()) return {std::nullopt, std::move(error)};

    size_t lineNumber = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        // Empty lines are counted too, so the number in the error message matches the line in the
        // file.
        ++lineNumber;
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // The last line may lack its newline; then the whole rest is used up and the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty()) continue;

        const size_t blank = line.find(' ');
        uint32_t record = 0;
        const std::string_view number = line.substr(0, blank);
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), record);
        const std::string_view hash = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
        // The number must fill the whole text before the blank, so "12x" is refused, as is one too
        // big for 32 bits. The insertion comes last and fails for a record number already seen, so
        // a duplicate is an error too.
        if (ec != std::errc{} || ptr != number.data() + number.size() || !LooksLikePasswordHash(hash) ||
            !file.hashes_.emplace(record, hash).second) {
            return {std::nullopt, path.string() + ":" + std::to_string(lineNumber) + ": not a password entry"};
        }
    }
    return {std::move(file), {}};
}

// The view points into the map: it must not be used after that record's hash is set or removed, or
// after this object is gone.
std::optional<std::string_view> PasswordFile::Find(uint32_t record) const {
    const auto it = hashes_.find(record);
    if (it == hashes_.end()) return std::nullopt;
    return it->second;
}

StoreResult PasswordFile::Set(uint32_t record, std::string hash) {
    const auto previous = hashes_.find(record);
    std::optional<std::string> old;
    // A copy of the old hash is kept so that a failed save can put it back; a record that had none
    // is erased again.
    if (previous != hashes_.end()) old = previous->second;
    hashes_[record] = std::move(hash);
    StoreResult saved = Save();
    if (!saved) {
        if (old) {
            hashes_[record] = std::move(*old);
        } else {
            hashes_.erase(record);
        }
    }
    return saved;
}

StoreResult PasswordFile::Remove(uint32_t record) {
    const auto it = hashes_.find(record);
    // Nothing to remove counts as done, and the file is not rewritten.
    if (it == hashes_.end()) return StoreResult::Done();
    std::string old = std::move(it->second);
    hashes_.erase(it);
    StoreResult saved = Save();
    if (!saved) hashes_.emplace(record, std::move(old));
    return saved;
}

// Written to a new private file that then takes the old one's place, so a
// failure part-way leaves the previous hashes intact.
StoreResult PasswordFile::Save() const {
    std::string text;
    for (const auto& [record, hash] : hashes_) {
        text += std::to_string(record);
        text += ' ';
        text += hash;
        text += '\n';
    }
    std::filesystem::path temporary = path_;
    // The new file sits in the same directory, since rename cannot move a file between file
    // systems.
    temporary += ".new";
    // An interrupted save may have left this file behind, and O_EXCL below would then refuse to
    // create it. Finding none is the usual case.
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        return StoreResult::Failed(Failure(temporary, "cannot remove", errno));
    }
    // The file is private from the moment it exists, so the hashes are at no time readable by
    // others.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
    if (fd < 0) return StoreResult::Failed(Failure(temporary, "cannot create", errno));
    // The data must reach the disk before the rename; otherwise a crash could leave the real name
    // on an incomplete file.
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    // Saved here because close and unlink may overwrite errno before the message is built.
    const int writeErrno = errno;
    close(fd);
    if (!written) {
        unlink(temporary.c_str());
        return StoreResult::Failed(Failure(temporary, "cannot write", writeErrno));
    }
    // rename swaps the files in one step: a reader that opens the path gets either the old hashes
    // or the new ones, not a mixture.
    if (rename(temporary.c_str(), path_.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(temporary.c_str());
        return StoreResult::Failed(Failure(path_, "cannot replace", renameErrno));
    }
    return StoreResult::Done();
}

}  // namespace kesto::host
