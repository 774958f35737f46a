/*
 * Sets up a session whose DOS calls go to a DOS over a temporary drive C:, then imports the host's
 * data for the reports to read.
 */
#include "inspect/inspect_fixture.h"

#include "module/host_info_import.h"

namespace kesto::testing {

InspectFixture::InspectFixture(host::HostSettings settings) : ts_(settings) {
    config_.drives[2] = dos::DriveConfig{c_.Path(), false, "", 0};
    config_.tablesSegment = 0xFFFF;
    config_.environmentSegment = ts_.map().EnvironmentSegment();
    config_.pspSegment = ts_.map().HostPsp();
    ts_.host().dos = [this](DosRegisters& r) { Dos().Call(1, r); };
    ImportHostInfo(ts_.moduleSession());
}

dos::Dos& InspectFixture::Dos() {
    if (!dos_) dos_ = std::make_unique<dos::Dos>(ts_.memory(), config_);
    return *dos_;
}

uint16_t InspectFixture::Open(const std::string& path) {
    // DOS needs a name that ends in NUL, in memory that a non-const pointer may address.
    std::string text = path + '\0';
    DosRegisters r;
    r.SetAh(0x3D);
    r.dsDx = reinterpret_cast<uint8_t*>(text.data());
    Dos().Call(2, r);
    EXPECT_FALSE(r.carry) << path;
    return r.ax;
}

}  // namespace kesto::testing
