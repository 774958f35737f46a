// A host that offers nothing: every service refuses or does nothing, and the
// caller drops at the first key. Fuzz targets and small tests derive from it
// and give only the services they exercise.
#pragma once

#include <optional>

#include "frame/host_services.h"

namespace kesto::testing {

class QuietHost : public HostServices {
public:
    void WaitForEvent(EventCode) override {}
    void Yield() override {}
    uint16_t ReadKey() override { throw LineDropped{}; }
    std::optional<uint8_t> PeekKey() override { return std::nullopt; }
    void PrintHostText(const uint8_t*) override {}
    void PrintText(const uint8_t*) override {}
    void EndOutputHook() override {}
    uint8_t* SwitchLineContext(uint8_t) override { return nullptr; }
    void SetTimer(uint16_t) override {}
    void SetTerminalMode(uint8_t) override {}
    void DosCall(DosRegisters& regs) override {
        regs.carry = true;
        regs.ax = 1;
    }
    bool RunHostFunction(uint16_t, const uint8_t*) override { return false; }
    bool UserDataStore(UserDataOp, uint8_t, uint8_t*) override { return false; }
    bool MapLineContext(uint16_t, uint16_t, uint16_t) override { return false; }
    uint16_t HostRequest(HostRequestCode, uint16_t, uint8_t*) override { return 0; }
    LineControlResult LineControl(LineControlOp, uint8_t, uint8_t) override { return {}; }
    bool Printer(PrinterOp, uint8_t, const uint8_t*) override { return false; }
    IndexResult IndexUserName(const uint8_t*, uint16_t proposed) override { return {false, proposed}; }
};

}  // namespace kesto::testing
