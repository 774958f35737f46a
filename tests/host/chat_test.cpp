// The host's chat between a watcher and the line it watches: the keys of
// each side, the refusals, and either side dropping.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/host/chat.h"
#include "platform/host/line_status.h"
#include "support/scripted_host.h"

namespace kesto {
namespace {

using host::ChatKeyKind;
using testing::ScriptedHost;

// TakeChatKey removes one whole key from the front of the queue, however many codes it spans, and
// the left column shows where it stopped. Esc, '[', 'A', 'z' loses three codes as one cursor key
// and keeps the z. Esc followed by x is a plain Esc, so the x stays for whoever reads next.
TEST(ChatKeys, EachKeyAndWhatIsPassedOver) {
    struct Row {
        const char* name;
        std::deque<uint16_t> keys;
        ChatKeyKind kind;
        uint8_t character;
        size_t left;  // keys not taken
    } rows[] = {
        {"a letter", {'a', 'b'}, ChatKeyKind::Show, 'a', 1},
        {"a CP437 letter", {0x84}, ChatKeyKind::Show, 0x84, 0},
        {"CR", {'\r'}, ChatKeyKind::NewLine, 0, 0},
        {"Backspace", {0x08}, ChatKeyKind::Erase, 0, 0},
        {"DEL", {0x7F}, ChatKeyKind::Erase, 0, 0},
        {"a control key", {0x01}, ChatKeyKind::Ignore, 0, 0},
        {"Esc alone", {0x1B}, ChatKeyKind::End, 0, 0},
        {"Esc then a letter", {0x1B, 'x'}, ChatKeyKind::End, 0, 1},
        {"a cursor key's ANSI sequence", {0x1B, '[', 'A', 'z'}, ChatKeyKind::Ignore, 0, 1},
        {"a sequence with a number", {0x1B, '[', '5', '~'}, ChatKeyKind::Ignore, 0, 0},
        {"a VT100 function key", {0x1B, 'O', 'P'}, ChatKeyKind::Ignore, 0, 0},
        {"a remote line's 0 and scan code", {0, 0x48, 'q'}, ChatKeyKind::Ignore, 0, 1},
        {"the local console's extended key", {0x4800}, ChatKeyKind::Ignore, 0, 0},
    };
    // The rows are not const because taking a key shortens the row's own queue.
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::optional<host::ChatKey> key = host::TakeChatKey(r.keys);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->kind, r.kind);
        EXPECT_EQ(key->character, r.character);
        EXPECT_EQ(r.keys.size(), r.left);
    }
    // A lone 0 is the first half of an extended key. It has to stay queued, or the scan code
    // arriving later would be read as a key of its own.
    std::deque<uint16_t> zero{0};
    EXPECT_FALSE(host::TakeChatKey(zero).has_value()) << "the scan code is still to come";
    EXPECT_EQ(zero.size(), 1u);
}

// Line 5 is a caller's session that reads keys; line 1 asks to chat with it
// at tick 100 (after attaching when told to).
struct ChatRun {
    // These two change only after the chat request returns, so a request that unwinds leaves
    // failed true and returned false.
    bool failed = true;
    bool returned = false;
    std::string sessionKeys;  // what line 5's own session read
    // Starts at -2 because -1 already means no partner; -2 left over means the request never came
    // back.
    int chatWithAfter = -2;
};

// SysopWatched: line 1 watches line 5, and line 2 watches line 1.
enum class Attach { None, ByWatcher, ByAnother, SysopWatched };

ChatRun RunChatWithLineFive(ScriptedHost& h, Attach attach) {
    ChatRun run;
    host::Host& host = h.Host();
    host::LineStatus status(host.Memory(), host.Map());
    for (int line : {1, 2, 5}) status.SetPort(line, 1);
    h.StartLine(5, [&run](host::LineServices& line) {
        // The loop has no exit of its own and records each key this session gets, so a key that
        // went to the chat is missing from the string.
        for (;;) run.sessionKeys += static_cast<char>(line.WaitKey());
    });
    h.StartLine(2, [attach](host::LineServices& line) {
        if (attach == Attach::ByAnother) line.LineControl(LineControlOp::Monitor, 5, 0);
        if (attach == Attach::SysopWatched) line.LineControl(LineControlOp::Monitor, 1, 0);
        line.WaitKey();
    });
    h.StartLine(1, [&run, &host, attach](host::LineServices& line) {
        if (attach == Attach::ByWatcher || attach == Attach::SysopWatched)
            line.LineControl(LineControlOp::Monitor, 5, 0);
        // The condition is never true, so the wait runs to its limit. This places the request
        // after the events set for tick 50 and before the keys typed from tick 200 on.
        line.WaitUntil([] { return false; }, 100);
        run.failed = line.LineControl(LineControlOp::Chat, 5, 0).failed;
        run.returned = true;
        run.chatWithAfter = host.Line(5).chatWith;
        line.WaitKey();
    });
    h.Run();
    return run;
}

TEST(Chat, RefusedUnlessThisWatcherAttachesAFreeLine) {
    struct Row {
        const char* name;
        Attach attach;
        int alreadyChatting;  // line 5's chat partner before the request
    } rows[] = {
        {"not watching", Attach::None, -1},
        {"watched by another line", Attach::ByAnother, -1},
        {"already chatting", Attach::ByWatcher, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedHost h;
        // Set at tick 50, ahead of the request at 100. In the first two rows this writes -1, no
        // partner, so that only the missing watch can cause the refusal.
        h.Host().GetScheduler().At(50, [&h, &r] { h.Host().Line(5).chatWith = r.alreadyChatting; });
        h.Type(5, "k", 200);
        ChatRun run = RunChatWithLineFive(h, r.attach);
        EXPECT_TRUE(run.failed);
        EXPECT_EQ(h.Screen(1).find("Chat with"), std::string::npos);
    }
}

TEST(Chat, TheCallersKeysGoToTheChatAndHisSessionGoesOn) {
    ScriptedHost h;
    h.Type(5, "a", 50);         // typed ahead, before the chat: the session's
    // The chat takes h, i and the Esc that ends it. The k queued right behind the Esc must not be
    // swallowed with it, so the session reads "ak" in all.
    h.Type(5, "hi\x1bk", 200);  // after the Esc: the session's again
    ChatRun run = RunChatWithLineFive(h, Attach::ByWatcher);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.chatWithAfter, -1);
    EXPECT_EQ(run.sessionKeys, "ak");
    EXPECT_NE(h.Screen(1).find("Chat with line 5 - Esc ends it\r\nhi\r\nChat ended\r\n"), std::string::npos);
}

TEST(Chat, ALineWatchingTheSysopSeesTheChatAndTheSysopSeesItOnce) {
    ScriptedHost h;
    h.Type(1, "yo", 200);
    h.Type(5, "hi\x1b", 300);
    ChatRun run = RunChatWithLineFive(h, Attach::SysopWatched);
    EXPECT_FALSE(run.failed);
    // The sysop types at tick 200 and the caller at 300, which fixes the order "yohi".
    const std::string chat = "Chat with line 5 - Esc ends it\r\nyohi\r\nChat ended\r\n";
    for (int line : {1, 2}) {
        SCOPED_TRACE(line);
        const std::string screen = h.Screen(line);
        EXPECT_NE(screen.find(chat), std::string::npos) << screen;
        EXPECT_EQ(screen.find("yoyo"), std::string::npos) << screen;
    }
}

TEST(Chat, EitherSideDroppingEndsItCleanly) {
    // The caller drops: the watcher's request returns done.
    ScriptedHost caller;
    caller.Type(5, "hi", 200);
    caller.DropAt(5, 300);
    ChatRun gone = RunChatWithLineFive(caller, Attach::ByWatcher);
    EXPECT_TRUE(gone.returned);
    EXPECT_FALSE(gone.failed);
    EXPECT_NE(caller.Screen(1).find("hi\r\nChat ended\r\n"), std::string::npos);

    // The watcher drops: his request unwinds; the caller is told and his
    // session has its keys again.
    ScriptedHost watcher;
    watcher.Type(1, "yo", 200);
    watcher.DropAt(1, 300);
    // Typed 100 ticks after the watcher has gone, so it reaches the session only if the chat has
    // released the caller's keys.
    watcher.Type(5, "k", 400);
    ChatRun dropped = RunChatWithLineFive(watcher, Attach::ByWatcher);
    EXPECT_FALSE(dropped.returned);
    // Read from the host itself, because the run's chatWithAfter is not filled in when the request
    // unwinds.
    EXPECT_EQ(watcher.Host().Line(5).chatWith, -1);
    EXPECT_EQ(dropped.sessionKeys, "k");
    EXPECT_NE(watcher.Screen(5).find("Chat with the sysop - Esc ends it\r\nyo\r\nChat ended\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kesto
