// The host requests the console makes: its activity text, the version text
// and the claim of the full screen.
#include <gtest/gtest.h>

#include <string>

#include "module/module_session.h"
#include "support/scripted_host.h"

namespace kesto::testing {
namespace {

struct Answers {
    std::string activity;  // as the host keeps it while the module runs
    std::string version;
    // Neither expected answer, 0 or 1, so a request that was not made cannot pass for one.
    uint16_t claim = 0xFFFF;
};

Answers g_answers;
host::Host* g_host = nullptr;

void AskTheHost(ModuleSession& s) {
    uint8_t text[16] = "RmCon";
    s.host.HostRequest(HostRequestCode::ActivityText, 0, text);
    g_answers.activity = g_host->Line(1).activity;
    uint8_t version[16] = {};
    s.host.HostRequest(HostRequestCode::VersionText, 0, version);
    g_answers.version = reinterpret_cast<const char*>(version);
    g_answers.claim = s.host.HostRequest(HostRequestCode::FullScreen, 1, nullptr);
}

TEST(HostRequests, ActivityVersionAndFullScreen) {
    struct Row {
        const char* name;
        uint8_t hostVersion;
        uint8_t terminalFlags;
        const char* version;
        uint16_t claim;
    } rows[] = {
        {"full-layout host, ANSI caller", 0xC3, 0x03, "23", 0},
        {"older host, caller without ANSI", 0xC1, 0x01, "21", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedHostOptions options;
        options.settings.hostVersion = r.hostVersion;
        options.terminalFlags = r.terminalFlags;
        ScriptedHost h(options);
        // Cleared for each row, or answers of the row before could satisfy this one.
        g_answers = {};
        g_host = &h.Host();
        h.RunModule(1, "", &AskTheHost);
        h.Run();
        EXPECT_EQ(g_answers.activity, "RmCon");
        EXPECT_EQ(h.Host().Line(1).activity, "") << "the stay in the module is over";
        EXPECT_EQ(g_answers.version, r.version);
        EXPECT_EQ(g_answers.claim, r.claim);
    }
}

}  // namespace
}  // namespace kesto::testing
