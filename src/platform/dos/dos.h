// The DOS stand-in: the INT 21h services the host offers through DosCall,
// over drives mapped onto host folders.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frame/country.h"
#include "frame/dos_values.h"
#include "frame/host_services.h"
#include "platform/memory/host_memory.h"

namespace kesto::dos {

struct DriveConfig {
    std::filesystem::path root;
    bool notReady = false;
    std::string volumeLabel;
    uint64_t sizeLimitBytes = 0;  // 0 = the host disk's own limit
};

struct DosConfig {
    std::array<std::optional<DriveConfig>, 26> drives;  // A..Z
    uint8_t versionMajor = 6;
    uint8_t versionMinor = 22;
    CountrySettings country;
    uint16_t countryCode = 1;  // the country code function 0x38 answers in BX
    // The host's environment block segment (the running process's), which
    // function 0x51 and the PSP expose.
    uint16_t environmentSegment = 0;
    // 64 KiB of host memory from this segment on belong to DOS: the PSP, the
    // list of lists and the system file tables live there.
    uint16_t tablesSegment = 0;
    // The running process's PSP, where the host has it; 0 = at the start of
    // the tables area.
    uint16_t pspSegment = 0;
    // The process's handle table size and the number of system file table
    // entries (FILES=); both are clamped to what the tables area holds.
    uint16_t handleCount = 255;
    uint16_t fileTableEntries = 255;
    // The machine's clock; TIME and DATE move an offset from it, never it.
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

struct DosState;

class Dos {
public:
    Dos(HostMemory& memory, DosConfig config);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // One INT 21h call made by the given line.
    void Call(uint8_t line, DosRegisters& regs);

    // The line's stay in the module has ended: its transfer area (which lives
    // in that stay's module data) is forgotten. Open handles stay, as they
    // belong to the one DOS process.
    void EndLine(uint8_t line);

    // DOS's date and time now, as Get Date and Get Time answer them (moved
    // by what TIME and DATE set).
    DosDate Date() const;
    DosTime Time() const;

    // Diagnostics for tests and fuzzing, never reachable through Call: the
    // host path of the file an open handle refers to.
    std::optional<std::filesystem::path> HostPathOfHandle(uint16_t handle) const;

private:
    std::unique_ptr<DosState> state_;
};

}  // namespace kesto::dos
