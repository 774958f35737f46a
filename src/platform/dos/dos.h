// The DOS stand-in: the INT 21h services the host offers through DosCall,
// over drives mapped onto host folders.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "frame/host_services.h"
#include "platform/memory/host_memory.h"

namespace kesto::dos {

struct DriveConfig {
    std::filesystem::path root;
    bool notReady = false;
    std::string volumeLabel;
    uint64_t sizeLimitBytes = 0;  // 0 = the host disk's own limit
};

struct CountryConfig {
    uint16_t dateOrder = 0;  // 0 month/day/year, 1 day/month/year, 2 year/month/day
    char dateSeparator = '-';
    char timeSeparator = ':';
    bool clock24 = false;
};

struct DosConfig {
    std::array<std::optional<DriveConfig>, 26> drives;  // A..Z
    uint8_t versionMajor = 6;
    uint8_t versionMinor = 22;
    CountryConfig country;
    // The host's environment block segment (the running process's), which
    // function 0x51 and the PSP expose.
    uint16_t environmentSegment = 0;
    // 64 KiB of host memory from this segment on belong to DOS: the PSP, the
    // list of lists and the system file tables live there.
    uint16_t tablesSegment = 0;
    // The machine's clock; TIME and DATE move an offset from it, never it.
    std::function<std::chrono::system_clock::time_point()> now = [] {
        return std::chrono::system_clock::now();
    };
};

class Dos {
public:
    Dos(HostMemory& memory, DosConfig config);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // One INT 21h call made by the given line.
    void Call(uint8_t line, DosRegisters& regs);

private:
    HostMemory& memory_;
    DosConfig config_;
};

}  // namespace kesto::dos
