// A DOS stand-in over a temporary drive C: (and a folder beside it that must
// stay untouched), with calls made the way the module makes them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/host_services.h"
#include "platform/dos/dos.h"
#include "platform/memory/host_memory.h"
#include "support/temp_dir.h"

namespace kesto::dos::testing {

inline constexpr uint16_t kTablesSegment = 0x3000;
inline constexpr uint8_t kLine = 1;

// One entry of a search, as the transfer area holds it.
struct Found {
    std::string name;
    uint8_t attributes = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
};

class DosFixture : public ::testing::Test {
protected:
    DosFixture();

    // Builds the DOS stand-in; tests may change config first.
    void Start();
    Dos& TheDos();

    std::filesystem::path Root() const { return root_; }
    std::filesystem::path Outside() const { return outside_; }

    // The registers of a call with path texts at DS:DX and ES:DI.
    DosRegisters Call(uint8_t function, const std::string& dsDx = "", uint16_t cx = 0, uint8_t al = 0, uint16_t bx = 0);
    DosRegisters CallRegs(DosRegisters regs, uint8_t line = kLine);
    // 0 when the call succeeded, else the DOS error code.
    static uint16_t ErrorOf(const DosRegisters& regs) { return regs.carry ? regs.ax : 0; }

    uint16_t ErrorOfOpen(const std::string& path, uint8_t mode = 0);
    uint16_t Open(const std::string& path, uint8_t mode = 0);  // fails the test when refused
    uint16_t Create(const std::string& path, uint16_t attributes = 0);
    void Close(uint16_t handle);
    std::string ReadAll(uint16_t handle);
    uint16_t Write(uint16_t handle, const std::string& data);
    uint16_t Rename(const std::string& from, const std::string& to);

    // Every entry a search finds, in the order found.
    std::vector<Found> Find(const std::string& pattern, uint16_t attributes = 0x16, uint16_t* error = nullptr);
    std::vector<std::string> Names(const std::string& pattern, uint16_t attributes = 0x16);

    // Host side.
    void WriteHost(const std::string& relative, const std::string& content);
    std::string ReadHost(const std::string& relative) const;
    // Every path below a folder, to show that nothing there changed.
    static std::vector<std::string> Snapshot(const std::filesystem::path& folder);

    kesto::testing::TempDir temp_;
    std::filesystem::path root_;
    std::filesystem::path outside_;
    HostMemory memory_;
    DosConfig config_;
    std::chrono::system_clock::time_point now_;
    std::unique_ptr<Dos> dos_;
    std::vector<uint8_t> transferArea_;

private:
    std::string dsDx_, esDi_;
};

}  // namespace kesto::dos::testing
