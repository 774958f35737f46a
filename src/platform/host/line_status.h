// The host's per-line status records in the line table, and the parts of each
// line's caller context that tell who is on it and what they do: kept true by
// the host as callers come and go, read by the console and the reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/line_record.h"
#include "frame/module_header.h"
#include "platform/host/host_memory_map.h"
#include "platform/memory/host_memory.h"

namespace kesto::host {

enum class LineState : uint8_t {
    Down = 0,
    Idle = 1,
    LoggingOn = 2,
    LoggedOn = 3,  // 3, 4 and 5 all mean a caller is on
    InFunction = 4,
    InModule = 5,
};

// Function codes the host reports for what a caller runs.
inline constexpr uint8_t kFunctionLogoff = 10;
inline constexpr uint8_t kFunctionWho = 22;
inline constexpr uint8_t kFunctionLogon = 43;
// A menu entry that starts the option module carries the module's own type
// number; the console's grid shows it as "UD205".
inline constexpr uint8_t kFunctionModule = header::kImageModuleId;

class LineStatus {
public:
    LineStatus(HostMemory& memory, const HostMemoryMap& map) : memory_(memory), map_(map) {}

    // Also keeps the caller context's status byte: 0xFF while a caller is on.
    void SetState(int line, LineState state);
    LineState State(int line) const;
    void SetPort(int line, uint16_t port);
    void SetFunction(int line, uint8_t function);
    uint8_t Function(int line) const;
    // What the caller's tool says it does (the module's activity text), shown
    // in place of the function's name; an empty text shows the function again.
    void SetActivity(int line, std::string_view text);
    // The caller's current menu name (4 characters shown) in the caller context.
    void SetMenuName(int line, std::string_view name);
    // The connection block: bright flag and the speed indexes.
    void SetConnection(int line, uint8_t table1Index, uint8_t table2Index);
    uint8_t LineControlRequest(int line) const;
    // Bit 0x20 of the line flags: a watching console may type into the line.
    void AllowPassedKeys(int line);

private:
    FarPtr Record(int line) const { return map_.LineRecord(line); }
    HostMemory& memory_;
    const HostMemoryMap& map_;
};

}  // namespace kesto::host
