// The whole module over a real DOS stand-in: drives C: (and D: on request)
// are temporary folders, the caller's keys are scripted, and every DOS call
// passes a seam where a test can count, type keys or drop the caller. Used
// by the COPY, batch file and FIND tests (header only, so each test folder
// can include it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/session.h"
#include "platform/dos/dos.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace kesto::testing {

struct DosShellOptions {
    bool driveD = false;
    uint64_t driveDSizeLimitBytes = 0;
};

class DosShell {
public:
    static constexpr uint8_t kLine = 1;
    static constexpr uint16_t kDosTablesSegment = 0xFFFF;

    explicit DosShell(DosShellOptions options = {}) {
        c_ = temp_.MakeDir("C");
        config_.drives[2] = dos::DriveConfig{c_, false, "", 0};
        if (options.driveD) {
            d_ = temp_.MakeDir("D");
            config_.drives[3] = dos::DriveConfig{d_, false, "", options.driveDSizeLimitBytes};
        }
        config_.tablesSegment = kDosTablesSegment;
        config_.environmentSegment = t_.map().EnvironmentSegment();
        t_.host().dos = [this](DosRegisters& regs) {
            ++dosCalls;
            if (beforeDosCall) beforeDosCall(regs);
            Dos().Call(kLine, regs);
        };
    }

    dos::Dos& Dos() {
        if (!dos_) dos_ = std::make_unique<dos::Dos>(t_.memory(), config_);
        return *dos_;
    }
    TestSession& Session() { return t_; }
    FakeHost& Host() { return t_.host(); }

    // One invocation: the keys are typed, the module runs until EXIT or
    // until the keys run out (the caller drops). Returns what was shown.
    // Each line of keys arrives one tick after the one before, so a command
    // that looks for waiting keys does not see the lines typed after it.
    std::string Run(std::string_view keys, std::string_view optData = "C:\\") {
        t_.host().ClearOutput();
        uint32_t tick = t_.host().Now();
        size_t start = 0;
        while (start < keys.size()) {
            size_t end = keys.find('\r', start);
            end = end == std::string_view::npos ? keys.size() : end + 1;
            t_.host().Type(keys.substr(start, end - start), tick++);
            start = end;
        }
        t_.Invoke(optData);
        return t_.host().Output();
    }

    std::filesystem::path C() const { return c_; }
    std::filesystem::path D() const { return d_; }

    void Write(const std::filesystem::path& path, std::string_view content) const {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Regular files the DOS stand-in still has open.
    std::vector<std::filesystem::path> OpenFiles() {
        std::vector<std::filesystem::path> open;
        for (uint16_t handle = 0; handle < 255; ++handle) {
            auto path = Dos().HostPathOfHandle(handle);
            if (path && std::filesystem::is_regular_file(*path)) open.push_back(*path);
        }
        return open;
    }

    // Host files whose names start with the given prefix, anywhere on the drives.
    std::vector<std::string> HostFilesStartingWith(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& root : {c_, d_}) {
            if (root.empty()) continue;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                std::string name = entry.path().filename().string();
                if (name.starts_with(prefix)) found.push_back(entry.path().string());
            }
        }
        return found;
    }

    // Called before each DOS call reaches the stand-in.
    std::function<void(DosRegisters&)> beforeDosCall;
    int dosCalls = 0;

private:
    TempDir temp_;
    TestSession t_;
    std::filesystem::path c_, d_;
    dos::DosConfig config_;
    std::unique_ptr<dos::Dos> dos_;
};

}  // namespace kesto::testing
