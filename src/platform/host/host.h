// The host stand-in: host memory with its tables, the module loaded into it,
// the DOS stand-in, the lines and the scheduler that runs them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <poll.h>

#include "module/module.h"
#include "platform/dos/dos.h"
#include "platform/host/host_line.h"
#include "platform/host/host_log.h"
#include "platform/host/host_memory_map.h"
#include "platform/host/host_settings.h"
#include "platform/host/perf_counters.h"
#include "platform/host/printers.h"
#include "platform/host/scheduler.h"
#include "platform/host/user_data_store.h"
#include "platform/host/userlog_store.h"
#include "platform/memory/host_memory.h"

namespace kesto::host {

class LineServices;

struct HostOptions {
    HostSettings settings;
    dos::DosConfig dos;  // drives, version, country; the host fills in its segments
    std::filesystem::path dataDir;
    std::filesystem::path logFile;  // empty: no log
    ClockMode clock = ClockMode::Real;
    // Paragraphs offered to the module's code (FitCheck).
    uint16_t moduleParagraphs = 0x1000;
    // A line whose caller takes no output for this long is dropped; 0 = never.
    uint32_t outputTimeoutTicks = 6000;
    PrinterSettings printers;  // PRN, LPT1 to LPT4
};

// Host functions the module may run (RunHostFunction); false = refused.
using HostFunction = std::function<bool(LineServices&, uint16_t function, std::string_view parameter)>;

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HostMemory& Memory() { return memory_; }
    const HostMemoryMap& Map() const { return map_; }
    Module& GetModule() { return module_; }
    dos::Dos& Dos() { return dos_; }
    Scheduler& GetScheduler() { return scheduler_; }
    const HostOptions& Options() const { return options_; }
    HostLog& Log() { return log_; }
    UserDataStore& UserData() { return userData_; }
    Printers& GetPrinters() { return printers_; }
    PerfCounters& Perf() { return perf_; }
    HostLine& Line(int number) { return lines_[static_cast<size_t>(number)]; }
    LineServices& Services(int number) { return *services_[static_cast<size_t>(number)]; }

    // Runs program on the line's own thread once the scheduler runs.
    void StartLine(int line, term::Terminal* terminal, std::function<void(LineServices&)> program);
    // One stay in the module: a fresh UDATA, the header written for the line,
    // FitCheck before the first Invoke, and Abort when the caller dropped.
    // Returns false when the module refused the offered memory.
    bool RunModule(LineServices& line, std::string_view optData);

    // Input arriving for a line (called on the scheduler's thread).
    void DeliverKey(int line, uint16_t key);
    void DeliverBytes(int line, std::span<const uint8_t> bytes);
    // Keys the line's type-ahead still takes; readers of outside input read
    // no more than this.
    size_t InputRoom(int line);
    void EndInput(int line);
    // The line's terminal tells a new window size (NAWS, a pty's window
    // change, the page's size message).
    void WindowChanged(int line) { Line(line).windowChanged = true; }
    // Ends a line's connection: its pending host call unwinds.
    void DropLine(int line);

    void Run() { scheduler_.Run(); }

    // Descriptors a line waits on besides its connection (a file transfer's
    // program): the I/O hook polls them too, so their readiness wakes the
    // line with no polling of its own. Replaces the line's earlier ones.
    void Watch(int line, std::vector<pollfd> fds);
    void AddWatchedFds(std::vector<pollfd>& fds) const;

    // Host functions behind RunHostFunction.
    HostFunction hostFunctions;
    // The userlog, for the name index; none in hosts without one.
    UserlogStore* userlog = nullptr;

private:
    // The line's stay in the module is over: its UDATA goes, and with it
    // what DOS kept that pointed into it.
    void EndStay(HostLine& line);

    HostOptions options_;
    HostMemory memory_;
    HostMemoryMap map_;
    Module module_;
    dos::Dos dos_;
    Scheduler scheduler_;
    HostLog log_;
    UserDataStore userData_;
    Printers printers_;
    PerfCounters perf_;
    std::array<HostLine, kMaxLines> lines_;
    std::array<std::unique_ptr<LineServices>, kMaxLines> services_;
    std::map<int, std::vector<pollfd>> watched_;  // by line
    bool fitChecked_ = false;
    bool fits_ = false;
};

}  // namespace kesto::host
