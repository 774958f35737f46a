// Where the host stand-in keeps its tables in host memory: the module image,
// the host's data segment with the host information table and what it
// points to, the line table with each line's status record and the
// statistics block, each line's caller context (caller record, status byte,
// security block, menu name, connection and override blocks, task block,
// message buffer), the tick counter, the clear-screen and identification
// texts and the host's environment block.
#pragma once

#include <cstdint>

#include "platform/host/host_info_table.h"
#include "platform/host/host_settings.h"
#include "platform/memory/host_memory.h"

namespace kesto::host {

inline constexpr int kMaxLines = 97;

// The PC the host pretends to run on, as its words and the line table tell
// it (segments): DOS and its drivers below the host's PSP, the host's own
// code and data, the local console's user data, the language text, the
// option-module code, then the per-line areas of the other lines kept in
// conventional memory, line by line, and the comm buffers just below the
// top. A line whose area segment is 0 has it in expanded
// memory. Only the PSP and the tables the host packs after it are real
// memory; the rest is the picture the memory reports show.
struct MemoryPicture {
    uint16_t psp = 0;
    uint16_t sharedCodeEnd = 0;
    uint16_t languageTextStart = 0;
    uint16_t moduleCodeStart = 0;
    uint16_t commBufferParas = 0;
    uint16_t top = 0;
    uint16_t userData[kMaxLines] = {};
    uint16_t moduleUdata[kMaxLines] = {};
};

// The picture for the settings, with per-line user data areas of
// contextParas paragraphs and the host's PSP at psp.
MemoryPicture PlanMemoryPicture(const HostSettings& settings, uint16_t contextParas, uint16_t psp);

class HostMemoryMap {
public:
    // Lays out and fills every table for the given settings.
    HostMemoryMap(HostMemory& memory, const HostSettings& settings);

    // Every place the host keeps its data, for the layout it pretends to have.
    const HostInfoPlan& Plan() const { return plan_; }

    uint16_t ModuleSegment() const { return moduleSegment_; }
    // The segment of the host's PSP, which DOS reports as the running process.
    uint16_t HostPsp() const { return picture_.psp; }
    const MemoryPicture& Picture() const { return picture_; }
    FarPtr HostInfo() const { return FarPtr{plan_.table, hostDataSegment_}; }
    FarPtr TickCounter() const { return FarPtr{plan_.tickCounter, hostDataSegment_}; }
    uint16_t HostDataSegment() const { return hostDataSegment_; }
    // The segment of the host's code (the service entries, the identification text).
    uint16_t HostCodeSegment() const { return kHostCodeSegment; }
    uint16_t EnvironmentSegment() const { return environmentSegment_; }
    uint16_t LineTableSegment() const { return lineTableSegment_; }
    uint16_t LineRecordBase() const { return plan_.lineRecordBase; }
    uint16_t LineRecordSize() const { return plan_.lineRecordSize; }
    FarPtr LineRecord(int line) const;
    // The caller context of a line; its caller record is at offset 0. Null
    // for a line the host does not have.
    FarPtr CallerContext(int line) const {
        if (line < 0 || line >= kMaxLines || callerContextSegment_[line] == 0) return FarPtr{};
        return FarPtr{0, callerContextSegment_[line]};
    }
    FarPtr CallerRecord(int line) const { return CallerContext(line); }
    // A block of a line's caller context, at one of the plan's offsets.
    FarPtr ContextField(int line, uint16_t offset) const;

    FarPtr HostData(uint16_t offset) const { return FarPtr{offset, hostDataSegment_}; }
    FarPtr LineTable(uint16_t offset) const { return FarPtr{offset, lineTableSegment_}; }
    FarPtr ShutdownFlags() const { return HostData(plan_.shutdownFlags); }
    FarPtr UserlogHandle() const { return HostData(plan_.userlogHandle); }
    FarPtr StatsText() const { return HostData(plan_.statsText); }
    FarPtr PerfParams() const { return HostData(plan_.perfParams); }
    FarPtr PerfBlock() const { return HostData(plan_.perfBlock); }
    // Null when the host has none.
    FarPtr ClearText() const;
    FarPtr HostIdText() const;

    static constexpr uint16_t kHostCodeSegment = 0xF000;

private:
    HostMemory& memory_;
    HostInfoPlan plan_;
    uint16_t moduleSegment_ = 0;
    uint16_t hostDataSegment_ = 0;
    uint16_t environmentSegment_ = 0;
    uint16_t lineTableSegment_ = 0;
    MemoryPicture picture_;
    uint16_t callerContextSegment_[kMaxLines] = {};
    uint16_t nextFreeSegment_ = 0;

    // Takes paragraphs from the free part of the address space below the
    // host's code; 0 when they do not fit.
    uint16_t Allocate(uint32_t bytes);
    void WriteEnvironment(const HostSettings& settings);
    void WriteCallerContext(int line);
};

}  // namespace kesto::host
