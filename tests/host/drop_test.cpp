#include <gtest/gtest.h>

#include "support/scripted_host.h"

namespace kesto {
namespace {

using testing::ScriptedHost;

constexpr const char* kSession = "dir\rmd work\rcd work\rcd ..\rren news.txt news.bak\rdel news.bak\rrd work\rexit\r";

void Prepare(ScriptedHost& h) {
    h.DriveDir('C').Write("BBS/NEWS.TXT", "news\r\n");
    h.DriveDir('C').Write("BBS/README.TXT", "read me\r\n");
    h.Type(1, kSession);
    h.RunModule(1, "C:\\BBS/S");
}

int OpenHandles(ScriptedHost& h) {
    int open = 0;
    for (uint16_t handle = 0; handle < 256; ++handle) open += h.Host().Dos().HostPathOfHandle(handle) ? 1 : 0;
    return open;
}

// The caller drops during each host call of a whole shell session in turn;
// every time the line must be left with no open file and no shared lock.
TEST(DropDuringHostCalls, LeavesNoHandleAndNoLockAtAnyPoint) {
    uint64_t calls = 0;
    {
        ScriptedHost h;
        Prepare(h);
        h.Run();
        ASSERT_FALSE(h.Aborted(1));
        calls = h.Host().Services(1).serviceCalls;
    }
    ASSERT_GT(calls, 20u);
    for (uint64_t at = 1; at <= calls; ++at) {
        SCOPED_TRACE("drop during host call " + std::to_string(at));
        ScriptedHost h;
        Prepare(h);
        h.Host().Services(1).dropAtServiceCall = at;
        h.Run();
        EXPECT_EQ(OpenHandles(h), 0);
        const ModuleShared& shared = h.Host().GetModule().Shared();
        EXPECT_EQ(shared.userlogEditLock, 0);
        EXPECT_EQ(shared.statsSamplerLock, 0);
        EXPECT_EQ(shared.inModuleFlags[1], 0);
        EXPECT_FALSE(h.Host().Line(1).inModule);
    }
}

}  // namespace
}  // namespace kesto
