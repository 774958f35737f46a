// Who is using a data directory. The host (kesto serve, kesto run) holds a
// shared lock on its kesto.lock file while it runs; the commands that change
// the userlog and the passwords behind its back take it exclusively, and
// refuse while a host holds it: the host keeps the password hashes in memory
// and would write its own copy back over theirs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kesto::app {

inline constexpr std::string_view kLockFileName = "kesto.lock";

class DataDirLock {
public:
    enum class Mode : uint8_t { Host, Editor };

    // The lock, or nothing with the reason in error.
    static std::optional<DataDirLock> Take(const std::filesystem::path& dataDir, Mode mode, std::string& error);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    ~DataDirLock();

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace kesto::app
