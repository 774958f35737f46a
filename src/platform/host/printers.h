// The host's printers PRN and LPT1 to LPT4. Each is a spool file the printed
// text is added to, or absent; a configured fault makes it refuse every line
// (paper out, offline). One line at a time holds a printer, from open to
// close.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

#include "frame/host_services.h"

namespace kesto::host {

struct PrinterSetting {
    std::optional<std::filesystem::path> spool;  // nothing: no printer
    bool fault = false;                          // every line printed fails
    // A spool that has reached this size takes no more: the printer is out
    // of paper until the sysop empties it. 0: no limit.
    uint64_t limitBytes = 10 * 1024 * 1024;
};

// In the configuration's order.
enum class PrinterPort : uint8_t { Prn, Lpt1, Lpt2, Lpt3, Lpt4 };
inline constexpr size_t kPrinterPorts = 5;
using PrinterSettings = std::array<PrinterSetting, kPrinterPorts>;

class Printers {
public:
    explicit Printers(PrinterSettings settings);
    ~Printers();
    Printers(const Printers&) = delete;
    Printers& operator=(const Printers&) = delete;

    // The Printer host service for a line: open takes the printer number
    // (1 to 4 for LPT1 to LPT4; PRN is LPT1 to DOS, so number 1 prints to
    // PRN's spool when LPT1 has none), print a text up to its 0 byte, close
    // the line's printer. False is the failure flag.
    bool Serve(int line, PrinterOp op, uint8_t number, const uint8_t* text);

    // Changes a port's setting; the next open uses it, and a fault holds at
    // once.
    void Set(PrinterPort port, PrinterSetting setting);

private:
    struct Held {
        int line = -1;  // -1: free
        int fd = -1;
    };

    bool Open(int line, uint8_t number);
    bool Print(int line, const uint8_t* text);
    void Close(int line);
    std::optional<PrinterPort> PortOf(uint8_t number) const;

    std::mutex mutex_;
    PrinterSettings settings_;
    std::array<Held, 5> held_;  // by printer number 1-4 (0 unused)
};

}  // namespace kesto::host
