// The host's who-is-on list (host function 50), as WHO shows it.
#include <gtest/gtest.h>

#include <string>

#include "frame/caller_record.h"
#include "platform/host/host_functions.h"
#include "platform/host/line_status.h"
#include "support/scripted_host.h"

namespace kesto {
namespace {

TEST(WhoIsOn, ListsEveryLineWithItsCallerOrStateAndWhatTheCallerDoes) {
    testing::ScriptedHostOptions options;
    // Lines count from 0, so a highest line of 4 gives five rows.
    options.settings.highestLine = 4;
    testing::ScriptedHost h(options);
    host::Host& host = h.Host();
    host::LineStatus status(host.Memory(), host.Map());
    status.SetState(0, host::LineState::Down);
    status.SetState(1, host::LineState::InModule);
    status.SetState(2, host::LineState::Idle);
    status.SetState(3, host::LineState::LoggingOn);
    status.SetState(4, host::LineState::LoggedOn);
    // Writes one byte more than the view holds, the terminating 0. This relies on the callers
    // passing string literals.
    auto name = [&](int line, std::string_view text) {
        host.Memory().Write(host.Map().CallerRecord(line) + caller::kName,
                            {reinterpret_cast<const uint8_t*>(text.data()), text.size() + 1});
    };
    name(1, "ALICE");
    name(4, "BOB");
    host.Line(1).activity = "RmCon";
    // Typed ahead to answer the closing key prompt, whose 17 characters are then overwritten with
    // blanks, as the end of the expected screen shows.
    h.Type(1, " ");
    h.StartLine(1, [&](host::LineServices& line) {
        host::HostFunctions functions(h.DataDir().Path());
        EXPECT_TRUE(functions.Run(line, 50, "/0"));
    });
    h.Run();
    EXPECT_EQ(h.Screen(1),
              "\rLine  Caller                          Activity\r"
              "----  ------------------------------  --------------------\r"
              "   0  (down)\r"
              "   1  ALICE                           RmCon\r"
              "   2  (idle)\r"
              "   3  (logging on)\r"
              "   4  BOB                             On\r"
              "\r- Press Any Key -\r                 \r");
}

}  // namespace
}  // namespace kesto
