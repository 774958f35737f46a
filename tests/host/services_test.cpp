#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/session.h"
#include "module/module_session.h"
#include "support/scripted_host.h"

namespace kesto {
namespace {

using testing::ScriptedHost;
using testing::ScriptedHostOptions;

void LogTwoLines(ModuleSession& s) {
    uint8_t text[] = "caller did a thing";
    s.host.HostRequest(HostRequestCode::LogLine, 0, text);
    uint8_t forged[] = "x\nline  9 forged entry";
    s.host.HostRequest(HostRequestCode::LogLine, 0, forged);
}

TEST(HostRequest, LogLineGoesToTheHostLogWithTheLineNumber) {
    testing::TempDir logDir;
    std::filesystem::path log = logDir.Path() / "kesto.log";
    {
        host::HostOptions options;
        options.logFile = log;
        options.dataDir = logDir.Path();
        options.clock = host::ClockMode::Virtual;
        host::Host h(options);
        h.GetModule().SetTool(&LogTwoLines);
        term::RecordingTerminal terminal;
        h.StartLine(4, &terminal, [&h](host::LineServices& line) { h.RunModule(line, ""); });
        h.Run();
    }
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("line  4 caller did a thing"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("\nline  9 forged"), std::string::npos) << "a line break in the text starts no entry";
}

// The host's answers to a full-screen claim without and with ANSI, and to
// the release.
std::vector<uint16_t> fullScreenAnswers;

void ClaimFullScreen(ModuleSession& s) {
    for (bool ansi : {false, true}) {
        s.Caller().SetTerminalFlag(caller::kAnsiBit, ansi);
        fullScreenAnswers.push_back(s.host.HostRequest(HostRequestCode::FullScreen, 1, nullptr));
    }
    fullScreenAnswers.push_back(s.host.HostRequest(HostRequestCode::FullScreen, 0, nullptr));
}

TEST(HostRequest, FullScreenIsGrantedToACallerWithAnsi) {
    fullScreenAnswers.clear();
    ScriptedHost h;
    h.RunModule(1, "", &ClaimFullScreen);
    h.Run();
    EXPECT_EQ(fullScreenAnswers, (std::vector<uint16_t>{1, 0, 0}));
}

// Two lines wake at every tick: line 1 prints one piece and waits, line 2
// prints ten. Printing gives others a turn only after eight pieces without
// a wait between, so line 1, which waits after every piece, never steps
// aside in the middle of its answer for line 2's output.
std::string turnTrace;

void PrintPiecesAndWait(ModuleSession& s) {
    uint8_t piece[] = "x";
    const bool answers = s.LineNumber() == 1;
    for (int tick = 0; tick < 20; ++tick) {
        for (int i = 0; i < (answers ? 1 : 10); ++i) {
            if (answers) turnTrace += '<';
            s.host.PrintText(piece);
            turnTrace += answers ? '>' : 'b';
        }
        s.host.SetTimer(1);
        s.host.WaitForEvent(EventCode::Timed180);
    }
}

TEST(Printing, ALineThatWaitsAfterEachPieceNeverStepsAsideMidAnswer) {
    turnTrace.clear();
    ScriptedHost h;
    h.RunModule(1, "", &PrintPiecesAndWait);
    h.RunModule(2, "", &PrintPiecesAndWait);
    h.Run();
    ASSERT_EQ(std::count(turnTrace.begin(), turnTrace.end(), '<'), 20) << turnTrace;
    EXPECT_EQ(turnTrace.find("<b"), std::string::npos) << turnTrace;
}

// On the real clock a line that prints alone offers its turn less and less
// often; two lines that both print still take turns as often as ever.
std::string busyTrace;

void PrintManyPieces(ModuleSession& s) {
    uint8_t piece[] = "x";
    const char mark = s.LineNumber() == 1 ? 'a' : 'b';
    for (int i = 0; i < 3000; ++i) {
        s.host.PrintText(piece);
        busyTrace += mark;
    }
}

TEST(Printing, TwoBusyLinesOnTheRealClockTakeTurnsOfAtMost32Pieces) {
    busyTrace.clear();
    ScriptedHostOptions options;
    options.clock = host::ClockMode::Real;
    ScriptedHost h(options);
    h.RunModule(1, "", &PrintManyPieces);
    h.RunModule(2, "", &PrintManyPieces);
    h.Run();
    ASSERT_EQ(std::count(busyTrace.begin(), busyTrace.end(), 'a'), 3000);
    ASSERT_EQ(std::count(busyTrace.begin(), busyTrace.end(), 'b'), 3000);
    // Up to where the first of them finished, both had pieces to print.
    const size_t bothBusy = std::min(busyTrace.rfind('a'), busyTrace.rfind('b'));
    size_t longest = 0;
    for (size_t i = 0, run = 0; i < bothBusy; ++i) {
        run = i > 0 && busyTrace[i] == busyTrace[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 32u);
}

void LeaveOtherContextMapped(ModuleSession& s) {
    s.host.MapLineContext(0, static_cast<uint16_t>(2 * 0x50), 0);
    s.host.Yield();
}

TEST(ContextCheck, AHostCallWithAnotherLinesContextMappedIsCaught) {
#ifdef NDEBUG
    ScriptedHost h;
    h.RunModule(1, "", &LeaveOtherContextMapped);
    h.Run();
    EXPECT_GE(h.Host().Services(1).contextViolations, 1);
#else
    EXPECT_DEATH(
        {
            ScriptedHost h;
            h.RunModule(1, "", &LeaveOtherContextMapped);
            h.Run();
        },
        "context mapped");
#endif
}

}  // namespace
}  // namespace kesto
