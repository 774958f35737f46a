// The whole host stand-in on the virtual clock, for tests that need real
// lines: keys scripted per line with their arrival times, every byte each
// terminal received, temporary drive folders and data directory. Several lines
// can be scripted in one test; their interleaving is deterministic.
//
//   ScriptedHost h;                      // drive C: is a temp folder
//   h.Type(1, "dir\rexit\r");
//   h.RunModule(1, "C:\\/S");
//   h.Run();
//   EXPECT_THAT(h.Screen(1), HasSubstr("..."));
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "module/module.h"
#include "platform/host/host.h"
#include "platform/host/line_services.h"
#include "platform/term/recording_terminal.h"
#include "support/temp_dir.h"

namespace kesto::testing {

struct ScriptedHostOptions {
    host::HostSettings settings;
    // Drive letters to map onto fresh temp folders (C: by default).
    std::string drives = "C";
    // Terminal flags written into every line's caller record (byte 0x3E).
    uint8_t terminalFlags = 0x02;
    // When set, DOS's date and time start here and move with the virtual
    // clock, so two runs of the same script see the same time of day.
    std::optional<std::chrono::system_clock::time_point> wallClockStart;
    // The scheduler's clock: virtual, so that scripts replay exactly, or real.
    host::ClockMode clock = host::ClockMode::Virtual;
};

class ScriptedHost {
public:
    // Out of line: a defaulted options argument built in every caller trips
    // GCC 12's maybe-uninitialized on the moved-from string at -O3.
    ScriptedHost();
    explicit ScriptedHost(ScriptedHostOptions options);
    ~ScriptedHost();

    host::Host& Host() { return *host_; }
    const TempDir& DriveDir(char letter) const { return *drives_.at(letter); }
    const TempDir& DataDir() const { return data_; }

    // Keys that arrive on a line at a tick of the virtual clock (1/100 s).
    void Type(int line, std::string_view bytes, uint64_t atTick = 0);
    // The caller on the line drops at that tick.
    void DropAt(int line, uint64_t atTick);
    // A module invocation on the line, run by Run(); tool replaces the
    // OPTDATA dispatch when given.
    void RunModule(int line, std::string optData, Module::Tool tool = nullptr);
    // Any host-side program on the line.
    void StartLine(int line, std::function<void(host::LineServices&)> program);
    void Run();

    // What the line's terminal received.
    std::string Screen(int line) const;
    uint64_t Now() const { return host_->GetScheduler().Now(); }
    bool Aborted(int line) const { return aborted_.count(line) != 0; }

private:
    ScriptedHostOptions options_;
    TempDir data_;
    std::map<char, std::unique_ptr<TempDir>> drives_;
    std::unique_ptr<host::Host> host_;
    std::map<int, std::unique_ptr<term::RecordingTerminal>> terminals_;
    std::map<int, bool> aborted_;
};

}  // namespace kesto::testing
