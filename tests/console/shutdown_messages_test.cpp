// Messages, the shutdown and the dump from the console on a scripted host:
// the console writes into the line table, the host shows, stops and dumps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "console/console_parts.h"
#include "console/screen_expect.h"
#include "frame/line_record.h"
#include "platform/host/dump.h"
#include "platform/host/line_status.h"

namespace kesto::testing {
namespace {

// A line's waiting message as the console left it, or "" when none waits.
std::string WaitingMessage(ConsoleHost& h, uint8_t line) {
    host::Host& host = h.Scripted().Host();
    // Bit 0x04 decides whether a message waits. Bytes found in the buffer do not count without it,
    // so the flag is tested before the text is read.
    if ((h.Memory().Byte(host.Map().LineRecord(line) + linerecord::kMessageFlags) & 0x04) == 0) return "";
    std::string text;
    FarPtr buffer = host.Map().ContextField(line, host.Map().Plan().messageBuffer);
    // The text ends at a zero byte or after 72 bytes, whichever comes first, so a full buffer
    // needs no terminator.
    for (uint16_t i = 0; i < 72 && h.Memory().Byte(buffer + i) != 0; ++i)
        text += static_cast<char>(h.Memory().Byte(buffer + i));
    return text;
}

TEST(ConsoleMessages, EntryNamesOneLineOrAll) {
    struct Row {
        const char* entry;
        MessageTarget target;
        int line;
        size_t textStart;
    } rows[] = {
        {"5,HELLO", MessageTarget::Line, 5, 2}, {"12,AB", MessageTarget::Line, 12, 3},
        {" 7,x", MessageTarget::Line, 7, 3},    {"7x,y", MessageTarget::Line, 7, 3},
        {"0,", MessageTarget::Line, 0, 2},      {"HELLO, ALL", MessageTarget::All, 0, 0},
        {"123,text", MessageTarget::All, 0, 0}, {"a,b", MessageTarget::Line, 0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.entry);
        MessageEntry e = ParseMessageEntry(reinterpret_cast<const uint8_t*>(r.entry), std::strlen(r.entry));
        EXPECT_EQ(e.target, r.target);
        EXPECT_EQ(e.line, r.line);
        EXPECT_EQ(e.textStart, r.textStart);
    }
}

TEST(ConsoleMessages, WhatEachEntryDelivers) {
    struct Row {
        const char* name;
        uint8_t highestLine;
        std::string entry;
        const char* status;
        uint8_t line;  // where the message waits afterwards
        const char* waiting;
    } rows[] = {
        {"a line above the highest", 2, "3,x", "Invalid Line Number Entered!", 2, ""},
        {"line 0", 6, "0,x", "Invalid Line Number Entered!", 2, ""},
        {"two digits", 12, "12,AB", "Message Sent to Line 12!", 12, "AB\r"},
        {"one digit", 6, "5,..", "Message Sent to Line  5!", 5, "..\r"},
        {"the own line", 6, "1,me", "You cannot send msg to your own line!", 1, ""},
        {"the comma in the sixth place", 6, "HELLO,5", "Message Sent to All Users!", 2, "HELLO,5\r"},
        {"an idle line gets nothing", 6, "4,x", "Message Sent to Line  4!", 4, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ConsoleHost h(r.highestLine);
        for (uint8_t n = 2; n <= r.highestLine; ++n)
            if (n != 4) h.SetLine(n, 3, 1, "A CALLER", "MAIN", 0, 6);
        h.Type(std::string(kKeyF4) + r.entry + "\r", 120);
        h.Scripted().DropAt(1, 250);
        h.Run();
        EXPECT_EQ(StatusMessage(h.Screen()), r.status);
        EXPECT_EQ(WaitingMessage(h, r.line), r.waiting);
    }
}

TEST(ConsoleMessagesScreen, AWaitingMessageLeavesTheCallersCellAsItWas) {
    ConsoleHost h(6);
    h.SetLine(5, 3, 1, "JOE CALLER", "MAIN", 0, 6);
    h.Type(std::string(kKeyF4) + "5,HELLO\r", 120);
    h.Scripted().DropAt(1, 350);
    h.Run();
    // Asserted first, because the unchanged cell below proves something only while a message
    // really waits.
    ASSERT_EQ(WaitingMessage(h, 5), "HELLO\r");
    ExpectRows(h.Screen(), 10, {"  5  JOE CALLER         9600 MAIN         6  Idle                               "});
}

TEST(ConsoleMessagesScreen, MessagePanel) {
    ConsoleHost h;
    // No Enter follows, so the entry stays open and its panel is still on the screen when the call
    // is dropped at 250.
    h.Type(std::string(kKeyF4) + "5,HEL", 120);
    h.Scripted().DropAt(1, 250);
    h.Run();
    ExpectRows(h.Screen(), 17,
               {
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
                   "                    Enter Line#,Msg or just Msg to broadcast                    ",
                   "                                                                                ",
               });
}

TEST(ConsoleMessages, TheCallerSeesTheMessageAtItsPrompt) {
    ConsoleHost h(6);
    h.SetLine(5, 5, 1, "JOE CALLER", "MAIN", 21, 6);
    h.SetLine(3, 5, 1, "ANN CALLER", "MAIN", 21, 6);
    h.Scripted().RunModule(5, "C:\\/S");
    h.Scripted().RunModule(3, "C:\\/S");
    h.Type(std::string(kKeyF4) + "5,HELLO\r", 120);
    h.Type(std::string(kKeyF4) + "TO ALL\r", 300);
    h.Scripted().DropAt(1, 500);
    h.Run();
    const std::string five = h.Scripted().Screen(5), three = h.Scripted().Screen(3);
    EXPECT_NE(five.find("\r\nHELLO\r\n"), std::string::npos);
    EXPECT_NE(five.find("\r\nTO ALL\r\n"), std::string::npos);
    EXPECT_EQ(three.find("HELLO"), std::string::npos);
    EXPECT_NE(three.find("\r\nTO ALL\r\n"), std::string::npos);
    // Showing a message also takes it: the waiting bit is clear again once the caller has seen it.
    EXPECT_EQ(WaitingMessage(h, 5), "");
}

TEST(ConsoleShutdownScreen, ShutdownMenu) {
    ConsoleHost h;
    h.Type("s", 120);
    h.Scripted().DropAt(1, 250);
    h.Run();
    ExpectRows(h.Screen(), 17,
               {
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
                   "                              1. Graceful Shutdown                              ",
                   "                              2. Immediate Shutdown                             ",
                   "                                                                                ",
                   "                           Which One (Enter for none)?                          ",
                   "                                                                                ",
                   "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
               });
}

// The console on line 1 with callers on lines 3 and 5; the host function
// calls it makes are recorded.
struct ShutdownRun {
    // Function number and parameter text of each call, in the order they were made.
    std::vector<std::pair<uint16_t, std::string>> functions;
    // The characters in the calling line's key queue at the moment of the call, joined over all
    // calls.
    std::string keysAtShutdown;
};

ShutdownRun RunShutdown(ConsoleHost& h, uint64_t dropTick) {
    ShutdownRun run;
    h.Scripted().Host().hostFunctions = [&run](host::LineServices& line, uint16_t function, std::string_view p) {
        // The parameter arrives as a view, so it is copied into a string that can be compared
        // after the run.
        run.functions.emplace_back(function, std::string(p));
        // The queue has to be read here, inside the call, as the run goes on afterwards and may
        // use the keys up.
        for (const host::KeyEntry& k : line.Line().keys) run.keysAtShutdown += static_cast<char>(k.code);
        return true;
    };
    h.Scripted().DropAt(1, dropTick);
    h.Run();
    return run;
}

// Callers on lines 3 and 5 log off at ticks 400 and 800; the console asks
// for a graceful shutdown at 120.
void TwoCallersAndAGracefulShutdown(ConsoleHost& h) {
    for (uint8_t n : std::initializer_list<uint8_t>{3, 5}) {
        h.SetLine(n, 5, 1, "A CALLER", "MAIN", 21, 6);
        h.Scripted().RunModule(n, "C:\\/S");
    }
    h.Scripted().Type(3, "exit\r", 400);
    h.Scripted().Type(5, "exit\r", 800);
    // The s opens the menu, 1 chooses the graceful shutdown and Enter confirms it.
    h.Type("s1\r", 120);
}

TEST(ConsoleShutdown, GracefulCompletesWhenTheLastCallerLogsOff) {
    ConsoleHost h(6);
    TwoCallersAndAGracefulShutdown(h);
    // Between the two log-offs: line 3 is down, line 5 still on, and the idle
    // lines went down at once, taking no new calls.
    host::LineStatus status(h.Memory(), h.Scripted().Host().Map());
    std::vector<host::LineState> between;
    h.Scripted().Host().GetScheduler().At(650, [&] {
        for (int n = 2; n <= 5; ++n) between.push_back(status.State(n));
    });
    // Dropping the console at 700 comes before the last caller leaves, so the shutdown is still
    // waiting and no host function may have been called.
    ShutdownRun early = RunShutdown(h, 700);
    EXPECT_TRUE(early.functions.empty());
    EXPECT_EQ(StatusMessage(h.Screen()), "System Shutting Down After Logoff!");
    EXPECT_EQ(between, (std::vector<host::LineState>{host::LineState::Down, host::LineState::Down,
                                                     host::LineState::Down, host::LineState::InModule}));
    // The console's call ended with the shutdown still pending: it is cancelled.
    EXPECT_EQ(status.State(3), host::LineState::Idle);

    ConsoleHost whole(6);
    TwoCallersAndAGracefulShutdown(whole);
    // The drop at 1200 leaves 400 ticks after the last log-off for the shutdown to complete.
    ShutdownRun done = RunShutdown(whole, 1200);
    ASSERT_EQ(done.functions.size(), 1u);
    // The hand-over is a single call of function 21 with "/Q", and the keys "R2" are already
    // queued when it is made.
    EXPECT_EQ(done.functions[0], std::make_pair(uint16_t{21}, std::string("/Q")));
    EXPECT_EQ(done.keysAtShutdown, "R2");
}

TEST(ConsoleShutdown, WithEveryOtherLineDownItHandsOverAtOnce) {
    ConsoleHost h(4);
    // With the other lines down from the start there is no log-off to wait for, so the 80 ticks
    // between the keys and the drop must be enough.
    for (uint8_t n : std::initializer_list<uint8_t>{2, 3, 4}) h.SetLine(n, 0);
    h.Type("s1\r", 120);
    ShutdownRun run = RunShutdown(h, 200);
    ASSERT_EQ(run.functions.size(), 1u);
    EXPECT_EQ(run.functions[0].first, 21);
}

TEST(ConsoleShutdown, OnLineZeroTheHandOverQueuesNoKeys) {
    struct Row {
        uint8_t consoleLine;
        const char* keys;
    } rows[] = {{1, "R2"}, {0, ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.consoleLine);
        ConsoleHost h(4, 16, r.consoleLine);
        for (uint8_t n = 1; n <= 4; ++n)
            if (n != r.consoleLine) h.SetLine(n, 0);
        h.Type("s1\r", 120);
        h.Scripted().DropAt(r.consoleLine, 200);
        ShutdownRun run = RunShutdown(h, 200);
        ASSERT_EQ(run.functions.size(), 1u);
        EXPECT_EQ(run.functions[0], std::make_pair(uint16_t{21}, std::string("/Q")));
        EXPECT_EQ(run.keysAtShutdown, r.keys);
    }
}

TEST(ConsoleShutdown, LeavingWithAPendingShutdownBringsTheLinesBack) {
    ConsoleHost h(4);
    h.SetLine(3, 5, 1, "A CALLER", "MAIN", 21, 6);
    h.Scripted().RunModule(3, "C:\\/S");
    h.Type("s1\r", 120);
    h.Type("\x1b", 300);
    ShutdownRun run = RunShutdown(h, 500);
    EXPECT_TRUE(run.functions.empty());
    for (uint8_t n : std::initializer_list<uint8_t>{2, 3, 4}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(h.Memory().Byte(h.Scripted().Host().Map().LineRecord(n) + linerecord::kLineControl), 0);
        EXPECT_NE(host::LineStatus(h.Memory(), h.Scripted().Host().Map()).State(n), host::LineState::Down);
    }
}

TEST(ConsoleDump, F10WritesTheMemoryImage) {
    ConsoleHost h;
    // This sequence is F10 as the terminal sends it.
    h.Type("\x1b[M", 120);
    h.Scripted().DropAt(1, 250);
    h.Run();
    std::filesystem::path file = h.Scripted().DataDir().Path() / host::kDumpFileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    // The exact size shows that the header and the whole of memory were written, with nothing cut
    // off or added.
    EXPECT_EQ(std::filesystem::file_size(file), host::kDumpHeaderBytes + HostMemory::kSize);
}

}  // namespace
}  // namespace kesto::testing
