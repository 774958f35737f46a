// The host's log file: one line per event, with the time and the line number.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace spdlog {
class logger;
}

namespace kesto::host {

class HostLog {
public:
    // An empty path logs nowhere.
    explicit HostLog(const std::filesystem::path& file);
    ~HostLog();

    void Line(int line, std::string_view text);
    void Host(std::string_view text);

private:
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace kesto::host
