// F1 while watching a line: the host runs a chat between the console's line
// and the watched caller, and the caller's session goes on afterwards.
#include <gtest/gtest.h>

#include <string>

#include "console/console_fixture.h"
#include "console/screen_expect.h"
#include "frame/line_record.h"

namespace kesto::testing {
namespace {

// The console on line 1 watches the shell on line 5 (from tick 120) and
// presses F1 at 300.
void WatchLineFive(ConsoleHost& h) {
    h.SetLine(5, 5, 1, "JOE CALLER", "MAIN", 21, 6);
    h.Scripted().RunModule(5, "C:\\/S");
    h.Type(std::string(kKeyF2) + kKeyDown + kKeyDown + "\r", 120);
    h.Type(kKeyF1, 300);
}

// What follows the text on one terminal, up to the next occurrence of until.
std::string After(const std::string& screen, const std::string& text, const std::string& until) {
    size_t at = screen.find(text);
    if (at == std::string::npos) return "(no " + text + ")";
    at += text.size();
    return screen.substr(at, screen.find(until, at) - at);
}

TEST(ConsoleChat, BothSidesTypeEscEndsAndTheShellGoesOn) {
    ConsoleHost h(6);
    WatchLineFive(h);
    h.Scripted().Type(5, "hi sysop\r", 400);
    h.Type("hello jooe\bx", 500);
    h.Scripted().Type(5, "\x1b", 600);
    h.Scripted().Type(5, "DIR\r", 700);
    h.Type(kKeyF2, 800);
    h.Scripted().DropAt(1, 900);
    h.Run();
    const std::string caller = h.Scripted().Screen(5), console = h.Output();
    const std::string chat = "hi sysop\r\nhello jooe\b \bx\r\nChat ended\r\n";
    EXPECT_EQ(After(caller, "Chat with the sysop - Esc ends it\r\n", "DIR"), chat);
    EXPECT_EQ(After(console, "Chat with line 5 - Esc ends it\r\n", "DIR"), chat);
    // The shell got none of the chat's keys: its next line is the DIR.
    EXPECT_NE(caller.find("Chat ended\r\nDIR"), std::string::npos);
    EXPECT_NE(caller.find("Directory of"), std::string::npos);
    // The watch went on: the console saw the listing too.
    EXPECT_NE(console.find("Directory of", console.find("Chat ended")), std::string::npos);
    EXPECT_EQ(caller.find("hi sysop", caller.find("Chat ended")), std::string::npos);
}

TEST(ConsoleChat, RefusedWhileTheLineChatsWithAnother) {
    ConsoleHost h(6);
    WatchLineFive(h);
    h.Scripted().Host().GetScheduler().At(250, [&] { h.Scripted().Host().Line(5).chatWith = 3; });
    h.Type(kKeyF2, 500);
    h.Scripted().DropAt(1, 600);
    h.Run();
    EXPECT_NE(h.Output().find("\r\nLine is chatting with another or unavailable!\r\n"), std::string::npos);
    EXPECT_EQ(h.Output().find("Chat with line 5"), std::string::npos);
}

}  // namespace
}  // namespace kesto::testing
