// A module session for unit tests: host memory laid out as the host stand-in
// lays it out, the module header written for one line, a zeroed UDATA with
// its LineState, and a FakeHost behind it. Construct, then call module code
// with `session()` (the shell's session, which serves the layers below too)
// or `moduleSession()`.
#pragma once

#include <memory>
#include <vector>

#include "module/module.h"
#include "module/module_session.h"
#include "platform/host/host_memory_map.h"
#include "platform/host/host_settings.h"
#include "support/fake_host.h"

namespace kesto::testing {

class TestSession {
public:
    explicit TestSession(host::HostSettings settings = {}, uint8_t line = 1);

    ShellSession& session() { return shell_; }
    ModuleSession& moduleSession() { return session_; }
    FakeHost& host() { return host_; }
    HostMemory& memory() { return *memory_; }
    Module& module() { return *module_; }
    LineState& state() { return session_.state; }
    const host::HostMemoryMap& map() const { return *map_; }
    host::HostSettings& settings() { return settings_; }

    // The caller record's bytes in host memory.
    void SetCallerByte(uint16_t offset, uint8_t value);
    // Runs a whole invocation with the given OPTDATA (and an injected tool).
    void Invoke(std::string_view optData, Module::Tool tool = nullptr);

private:
    host::HostSettings settings_;
    uint8_t line_;
    std::unique_ptr<HostMemory> memory_;
    std::unique_ptr<host::HostMemoryMap> map_;
    std::unique_ptr<Module> module_;
    std::vector<uint8_t> udata_;
    FakeHost host_;
    ModuleSession session_;
    ShellSession shell_;
};

}  // namespace kesto::testing
