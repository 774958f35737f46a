// The module's entry points as the host calls them: FitCheck, Invoke, Abort,
// and the output callback with its unwinding entry.
#pragma once

#include <cstdint>
#include <span>

#include "frame/host_services.h"
#include "frame/module_shared.h"
#include "platform/memory/host_memory.h"

namespace kesto {

struct ModuleSession;

class Module {
public:
    using Tool = void (*)(ModuleSession&);

    // Places the image's header at imageSegment:0000.
    Module(HostMemory& memory, uint16_t imageSegment);

    // 0 when the offered paragraphs suffice for the module's code, else 0xFF.
    static uint8_t FitCheck(uint16_t paragraphs);

    void Invoke(HostServices& host, std::span<uint8_t> udata, const uint8_t* optData, uint8_t length);
    void Abort(HostServices& host, std::span<uint8_t> udata);

    // Called by the host during PrintText with a typed key; returns the
    // continue indication (false: the host leaves PrintText through Unwind).
    bool OutputCallback(std::span<uint8_t> udata, uint16_t key);
    // The unwinding entry: clears the hook and continues at the resume point.
    [[noreturn]] void Unwind(std::span<uint8_t> udata);

    // The tool that Invoke runs after its set-up; the OPTDATA dispatch unless
    // a test injects its own.
    void SetTool(Tool tool) { tool_ = tool; }

    uint16_t ImageSegment() const { return imageSegment_; }
    ModuleShared& Shared() { return shared_; }
    HostMemory& Memory() { return memory_; }

private:
    HostMemory& memory_;
    uint16_t imageSegment_;
    ModuleShared shared_;
    Tool tool_;
};

// The text printed when the image is started as an ordinary program.
extern const char kStandaloneRefusal[];

}  // namespace kesto
