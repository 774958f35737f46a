// The real kesto binary serving a fresh data directory on a free loopback
// port, headless, with its temporary folder of its own; stopped and removed
// with the object.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace kesto::testing {

inline constexpr char kSysopPassword[] = "sysoppw1";
inline constexpr char kSystemPassword[] = "syspw123";

class ServedHost {
public:
    // Lines of the default kesto.toml replaced before the host starts.
    struct ConfigEdit {
        std::string line;
        std::string replacement;
    };
    explicit ServedHost(const std::vector<ConfigEdit>& edits = {});
    ~ServedHost();
    ServedHost(const ServedHost&) = delete;
    ServedHost& operator=(const ServedHost&) = delete;

    bool Running() const { return port_ != 0; }
    uint16_t Port() const { return port_; }
    const std::filesystem::path& Data() const { return data_; }
    std::filesystem::path Drive() const { return data_ / "drives" / "C"; }
    // The host's temporary folder (where transfers keep their files).
    std::filesystem::path HostTemp() const { return root_.Path() / "tmp"; }
    // A folder of the test's own (the caller's side).
    std::filesystem::path CallerFolder() const { return root_.Path() / "caller"; }
    std::string Log() const;

private:
    TempDir root_;
    std::filesystem::path data_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

}  // namespace kesto::testing
