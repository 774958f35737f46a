#include "platform/host/host_log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesto::host {

HostLog::HostLog(const std::filesystem::path& file) {
    if (file.empty()) return;
    // The log names callers and their addresses: it is the owner's alone,
    // and so is an older log taken over.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600);
        close(fd);
    }
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
    logger_ = std::make_shared<spdlog::logger>("kesto", std::move(sink));
    logger_->set_pattern("%Y-%m-%d %H:%M:%S %v");
    logger_->flush_on(spdlog::level::info);
}

HostLog::~HostLog() = default;

namespace {

// Texts from lines are outside input: control bytes would forge log lines.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '.' : c;
    }
    return out;
}

}  // namespace

void HostLog::Line(int line, std::string_view text) {
    if (logger_) logger_->info("line {:2} {}", line, Printable(text));
}

void HostLog::Host(std::string_view text) {
    if (logger_) logger_->info("host    {}", Printable(text));
}

}  // namespace kesto::host
