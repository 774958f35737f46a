// The console on a scripted host: a 16-line edition with lines in chosen
// states, the console run on one line, the screen read back through a
// terminal emulator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/scripted_host.h"
#include "support/terminal_screen.h"

namespace kesto::testing {

class ConsoleHost {
public:
    // hostVersion 0xC1 is an older host: layout variant 0, or 1 with 64 lines.
    explicit ConsoleHost(uint8_t highestLine = 10, uint8_t editionLines = 16, uint8_t consoleLine = 1,
                         uint8_t hostVersion = 0xC3);

    ScriptedHost& Scripted() { return host_; }
    HostMemory& Memory() { return host_.Host().Memory(); }
    // A line's state, port, caller name, menu, function code and bps index.
    void SetLine(uint8_t line, uint8_t state, uint16_t port = 1, std::string_view name = "", std::string_view menu = "",
                 uint8_t function = 0, uint8_t bpsIndex = 0);
    // Keys on the console's line at a tick; Esc at the end leaves.
    void Type(std::string_view keys, uint64_t atTick) { host_.Type(consoleLine_, keys, atTick); }
    void Run(std::string optData = "/C");

    std::string Output() const { return host_.Screen(consoleLine_); }
    // The screen with the date and time fields masked, which follow the
    // machine's clock.
    std::vector<std::string> Screen() const;

private:
    ScriptedHost host_;
    uint8_t consoleLine_;
};

ScriptedHostOptions ConsoleHostOptions(uint8_t highestLine, uint8_t editionLines, uint8_t hostVersion = 0xC3);

}  // namespace kesto::testing
