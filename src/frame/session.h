// One invocation's view of its line as the contract gives it: the host's
// services, host memory, the state shared by all lines, the line's frame
// fields and its UDATA. The layers above extend it with their own state
// (termio/io_session.h, each tool's session).
#pragma once

#include <cstdint>
#include <span>

#include "frame/caller_record.h"
#include "frame/frame_state.h"
#include "frame/host_services.h"
#include "frame/module_header.h"
#include "frame/module_shared.h"
#include "platform/memory/host_memory.h"

namespace kesto {

struct Session {
    HostServices& host;
    HostMemory& memory;
    ModuleShared& shared;
    FrameState& frame;
    // The line's whole module data area, as the host handed it over.
    std::span<uint8_t> udata;
    uint16_t imageSegment;

    FarPtr Header(uint16_t offset) const { return FarPtr{offset, imageSegment}; }
    uint8_t LineNumber() const { return memory.Byte(Header(header::kLineNumber)); }
    uint8_t HighestLine() const { return memory.Byte(Header(header::kHighestLine)); }
    uint8_t HostVersion() const { return memory.Byte(Header(header::kHostVersion)); }
    FarPtr CallerRecord() const { return memory.Far(Header(header::kCallerRecordPtr)); }
    CallerRecordView Caller() const { return CallerRecordView(memory, CallerRecord()); }
    FarPtr HostInfoTable() const { return memory.Far(Header(header::kHostInfoPtr)); }
    bool HostOffersMapLineContext() const { return !memory.Far(Header(header::kMapLineContextSlot)).IsNull(); }
};

}  // namespace kesto
