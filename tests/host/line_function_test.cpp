// What the line table says a caller runs: the function code, and the text a
// tool of the module gives for what it does.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_requests.h"
#include "platform/host/line_status.h"
#include "support/scripted_host.h"

namespace kesto {
namespace {

TEST(LineFunction, AHostFunctionRunFromTheModuleIsTheLinesFunctionWhileItRuns) {
    testing::ScriptedHost h;
    host::Host& host = h.Host();
    host::LineStatus status(host.Memory(), host.Map());
    // The line is started without the module, so the test sets the code that must be back once the
    // host function ends.
    status.SetFunction(1, host::kFunctionModule);
    int during = -1;
    host.hostFunctions = [&](host::LineServices& line, uint16_t, std::string_view) {
        // Read inside the callback, the one moment when 50 should show; the -1 set before would
        // remain if the callback never ran.
        during = status.Function(line.Number());
        return true;
    };
    h.StartLine(1, [&](host::LineServices& line) {
        static const uint8_t kParameter[] = "/0";
        EXPECT_TRUE(line.RunHostFunction(50, kParameter));
    });
    h.Run();
    EXPECT_EQ(during, 50);
    EXPECT_EQ(status.Function(1), host::kFunctionModule);
}

TEST(LineFunction, TheModulesActivityTextStandsInForTheFunctionUntilEmptied) {
    testing::ScriptedHost h;
    host::Host& host = h.Host();
    const FarPtr context = host.Map().CallerContext(1);
    const FarPtr text = context + static_cast<uint16_t>(host.Map().Plan().overrideText + 0x25);
    const FarPtr flag = context + static_cast<uint16_t>(host.Map().Plan().overrideFlags + 3);
    // Gives the flag in decimal, a colon and the text up to its zero, five characters at most:
    // "1:RmCon" when set, "0:" when emptied.
    auto shown = [&] {
        std::string s;
        for (uint16_t i = 0; i < 5 && host.Memory().Byte(text + i) != 0; ++i)
            s += static_cast<char>(host.Memory().Byte(text + i));
        return std::to_string(host.Memory().Byte(flag)) + ":" + s;
    };
    std::string afterSet, afterClear;
    h.StartLine(1, [&](host::LineServices& line) {
        uint8_t console[] = "RmCon";
        host::ServeHostRequest(line, HostRequestCode::ActivityText, console);
        // Taken between the two requests, because the second one overwrites what the first has
        // left in memory.
        afterSet = shown();
        // An empty text is the request to clear: the flag must drop to 0 as well, not just the
        // text.
        uint8_t none[] = "";
        host::ServeHostRequest(line, HostRequestCode::ActivityText, none);
        afterClear = shown();
    });
    h.Run();
    EXPECT_EQ(afterSet, "1:RmCon");
    EXPECT_EQ(afterClear, "0:");
}

}  // namespace
}  // namespace kesto
