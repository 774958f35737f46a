// The userlog's password hashes, kept beside the userlog in a file of their
// own that only the host's user may read (mode 0600): one line per record
// number, "NUMBER HASH". The userlog record itself never holds a password.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kesto::host {

// Done, or failed with a message that names the file and the cause.
struct StoreResult {
    bool ok = true;
    std::string error;

    static StoreResult Done() { return {}; }
    static StoreResult Failed(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

// A value, or the message of why there is none.
template <typename T>
struct StoreValue {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
};

class PasswordFile {
public:
    // A missing file holds no hashes. A file others may read is made private.
    // A malformed line is an error rather than a password silently lost.
    static StoreValue<PasswordFile> Load(const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return path_; }
    std::optional<std::string_view> Find(uint32_t record) const;

    // Each change is written through at once, replacing the file whole.
    StoreResult Set(uint32_t record, std::string hash);
    StoreResult Remove(uint32_t record);

private:
    explicit PasswordFile(std::filesystem::path path) : path_(std::move(path)) {}
    StoreResult Save() const;

    std::filesystem::path path_;
    std::map<uint32_t, std::string> hashes_;
};

}  // namespace kesto::host
