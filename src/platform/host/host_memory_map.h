// Where the host stand-in keeps its tables in host memory: the module image,
// the host information table, the line table with each line's status record,
// each line's caller context (caller record, status byte, security block, menu
// name, connection and override blocks), the tick counter, the clear-screen and
// identification texts and the host's environment block.
#pragma once

#include <cstdint>

#include "platform/host/host_settings.h"
#include "platform/memory/host_memory.h"

namespace kesto::host {

inline constexpr int kMaxLines = 97;

class HostMemoryMap {
public:
    // Lays out and fills every table for the given settings.
    HostMemoryMap(HostMemory& memory, const HostSettings& settings);

    uint16_t ModuleSegment() const { return moduleSegment_; }
    FarPtr HostInfo() const { return hostInfo_; }
    FarPtr TickCounter() const { return tickCounter_; }
    uint16_t HostDataSegment() const { return hostDataSegment_; }
    uint16_t EnvironmentSegment() const { return environmentSegment_; }
    uint16_t LineTableSegment() const { return lineTableSegment_; }
    uint16_t LineRecordBase() const { return lineRecordBase_; }
    uint16_t LineRecordSize() const { return lineRecordSize_; }
    FarPtr LineRecord(int line) const;
    // The caller context of a line; its caller record is at offset 0.
    FarPtr CallerContext(int line) const;
    FarPtr CallerRecord(int line) const { return CallerContext(line); }

private:
    HostMemory& memory_;
    uint16_t moduleSegment_ = 0;
    FarPtr hostInfo_;
    FarPtr tickCounter_;
    uint16_t hostDataSegment_ = 0;
    uint16_t environmentSegment_ = 0;
    uint16_t lineTableSegment_ = 0;
    uint16_t lineRecordBase_ = 0;
    uint16_t lineRecordSize_ = 0;
    uint16_t callerContextSegment_[kMaxLines] = {};
    uint16_t nextFreeSegment_ = 0;

    // Takes paragraphs from the free part of the address space.
    uint16_t Allocate(uint32_t bytes);
};

}  // namespace kesto::host
