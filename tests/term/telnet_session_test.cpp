// Transcripts of one telnet session: what the server sends, what it answers,
// and what the line gets from the client's bytes.
#include "platform/term/telnet_session.h"

#include <gtest/gtest.h>

#include <string>

#include "term/telnet_bytes.h"

namespace kesto::term {
namespace {

using namespace telnet;
using testing::Bytes;
using testing::Cat;
using testing::Repeat;
using testing::Text;

// Compared byte for byte, so the order counts: three WILL offers for what the server would do
// itself, then three DO requests to the client, 18 bytes in all.
const Bytes kOpening = {
    kIac, kWill, kEcho,   kIac, kWill, kSuppressGoAhead, kIac, kWill, kBinary,
    kIac, kDo,   kBinary, kIac, kDo,   kWindowSize,      kIac, kDo,   kTerminalType,
};
// The question goes out only after the client has agreed to the option with WILL; the client
// replies with the same frame carrying IS and a name.
const Bytes kSendTerminalType = {kIac, kSb, kTerminalType, kTerminalTypeSend, kIac, kSe};

// A session past its opening, with nothing queued.
struct Session {
    // Taking the output throws the opening away, so that later checks see only replies. The six
    // requests still stand as unanswered in the option state, which is why a DO or WILL from the
    // client can count as an agreement.
    Session() { session.TakeOutput(); }
    explicit Session(TelnetLimits limits) : session(limits) { session.TakeOutput(); }
    // Returns all that is queued since the last take, not just the reply to these bytes. Data
    // bytes among them stay in the session until TakeData.
    Bytes Answer(const Bytes& bytes) {
        session.Receive(bytes);
        return session.TakeOutput();
    }
    TelnetSession session;
};

TEST(TelnetSession, OpensByOfferingEchoGoAheadAndBinaryAndAskingForWindowAndTerminal) {
    TelnetSession session;
    EXPECT_EQ(session.TakeOutput(), kOpening);
    EXPECT_FALSE(session.TerminalTypeSettled());
}

TEST(TelnetSession, AnswersATypicalClientOnceAndStaysQuietWhenItRepeats) {
    Session s;
    const Bytes client = {
        kIac, kDo,   kEcho,       kIac, kDo,   kSuppressGoAhead, kIac, kDo,   kBinary,          kIac, kWill, kBinary,
        kIac, kWill, kWindowSize, kIac, kWill, kTerminalType,    kIac, kWill, kSuppressGoAhead,
    };
    // Agreements to our own requests need no answer; the client's offer of
    // suppress-go-ahead gets DO, and the terminal type is asked for.
    EXPECT_EQ(s.Answer(client), Cat({kSendTerminalType, {kIac, kDo, kSuppressGoAhead}}));
    EXPECT_TRUE(s.session.Enabled(TelnetSide::Local, kEcho));
    EXPECT_TRUE(s.session.Enabled(TelnetSide::Local, kBinary));
    EXPECT_TRUE(s.session.Enabled(TelnetSide::Remote, kBinary));
    EXPECT_TRUE(s.session.Enabled(TelnetSide::Remote, kWindowSize));
    // Repeated commands find their options already in that state and get no reply, which keeps two
    // ends from answering each other forever. The terminal type isn't asked for again either,
    // though no name has arrived.
    EXPECT_EQ(s.Answer(client), Bytes{});
    EXPECT_EQ(s.Answer(client), Bytes{});
}

TEST(TelnetSession, AnswersEachNegotiationByItsOptionState) {
    struct Row {
        const char* name;
        Bytes client;
        Bytes answer;
    };
    // Each row meets a new session whose opening requests are still unanswered. So DO echo is an
    // agreement and gets nothing, while DO 99 was never offered and gets WONT. In the toggling row
    // the first DONT turns echo off and is confirmed by WONT; the second finds it off already.
    // After a refusal, DO is a new request by the client, so it does get its WILL.
    const Row rows[] = {
        {"client offers to echo: refused", {kIac, kWill, kEcho}, {kIac, kDont, kEcho}},
        {"client asks for our terminal type: refused", {kIac, kDo, kTerminalType}, {kIac, kWont, kTerminalType}},
        {"unknown option offered", {kIac, kWill, 99}, {kIac, kDont, 99}},
        {"unknown option asked", {kIac, kDo, 99}, {kIac, kWont, 99}},
        {"client refuses the window size", {kIac, kWont, kWindowSize}, {}},
        {"client refuses binary input", {kIac, kWont, kBinary}, {}},
        {"client agrees to echo", {kIac, kDo, kEcho}, {}},
        {"client turns off an option it never had", {kIac, kWont, 99}, {}},
        {"we stop echoing when told, once",
         {kIac, kDo, kEcho, kIac, kDont, kEcho, kIac, kDont, kEcho},
         {kIac, kWont, kEcho}},
        {"a refused request asked again by the client", {kIac, kDont, kEcho, kIac, kDo, kEcho}, {kIac, kWill, kEcho}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Session s;
        EXPECT_EQ(s.Answer(row.client), row.answer);
        EXPECT_FALSE(s.session.HangUpRequest());
    }
}

TEST(TelnetSession, TerminalTypeIsSettledByAnAnswerOrARefusal) {
    Session named;
    EXPECT_EQ(named.Answer({kIac, kWill, kTerminalType}), kSendTerminalType);
    // Agreeing to the option is not yet an answer: a caller waiting for the type has to wait on
    // until the name or a refusal comes.
    EXPECT_FALSE(named.session.TerminalTypeSettled());
    named.Answer(Cat({{kIac, kSb, kTerminalType, kTerminalTypeIs}, Text("ANSI"), {kIac, kSe}}));
    EXPECT_TRUE(named.session.TerminalTypeSettled());
    EXPECT_EQ(named.session.KnownTerminalType(), "ANSI");

    Session refused;
    // WONT settles the matter at once, because no question will follow, and the missing name is
    // then final.
    refused.Answer({kIac, kWont, kTerminalType});
    EXPECT_TRUE(refused.session.TerminalTypeSettled());
    EXPECT_FALSE(refused.session.KnownTerminalType());
}

TEST(TelnetSession, TerminalTypeNameIsCleanedAndTheFirstAnswerKept) {
    struct Row {
        const char* name;
        Bytes payload;  // after IS
        // nullopt stands for a client that answered without a usable name; TerminalTypeSettled is
        // true in that case too, so the two must be read together.
        std::optional<std::string> type;
    };
    // Only printable, non-blank bytes are kept. In the second row ESC, the space, CR and LF go,
    // but the "[2J" behind ESC is printable and stays. In the last row IAC IAC is first undone to
    // a single 0xFF, which is then dropped, leaving "ab".
    const Row rows[] = {
        {"plain", Text("xterm-256color"), "xterm-256color"},
        {"controls and blanks dropped", Text("ans\x1b[2Ji \r\n"), "ans[2Ji"},
        {"long names cut at 40", Text(std::string(100, 'v')), std::string(40, 'v')},
        {"nothing printable", Text("\x01\x02 "), std::nullopt},
        {"IAC IAC inside", {'a', kIac, kIac, 'b'}, "ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Session s;
        s.Answer({kIac, kWill, kTerminalType});
        s.Answer(Cat({{kIac, kSb, kTerminalType, kTerminalTypeIs}, row.payload, {kIac, kSe}}));
        // A second answer changes nothing, even where the first gave no name: the "nothing
        // printable" row must still have no type after "later".
        s.Answer(Cat({{kIac, kSb, kTerminalType, kTerminalTypeIs}, Text("later"), {kIac, kSe}}));
        EXPECT_EQ(s.session.KnownTerminalType(), row.type);
        EXPECT_TRUE(s.session.TerminalTypeSettled());
    }
}

TEST(TelnetSession, TerminalTypeAnswerWithoutIsSettlesWithoutAName) {
    Session s;
    // The client sends SEND where IS belongs. That is still its answer, so waiting ends rather
    // than going on for a name that may never come.
    s.Answer({kIac, kWill, kTerminalType, kIac, kSb, kTerminalType, kTerminalTypeSend, kIac, kSe});
    EXPECT_TRUE(s.session.TerminalTypeSettled());
    EXPECT_FALSE(s.session.KnownTerminalType());
}

TEST(TelnetSession, WindowSizeIsTakenFromFourBytesOnly) {
    struct Row {
        const char* name;
        Bytes payload;
        std::optional<WindowSize> size;
    };
    // Width comes first, then height, each with its high byte first: 0x01 0x2C is 1 * 256 + 44 =
    // 300 and 0x00 0x64 is 100. The length is judged after IAC IAC is undone, so the five bytes of
    // the 255 row count as four. An overlong payload must not pass as a size just because its
    // start was kept.
    const Row rows[] = {
        {"80 by 24", {0, 80, 0, 24}, WindowSize{80, 24}},
        {"wide", {0x01, 0x2C, 0x00, 0x64}, WindowSize{300, 100}},
        {"255 escaped as IAC IAC", {0, kIac, kIac, 0, 50}, WindowSize{255, 50}},
        {"unknown dimensions are 0", {0, 0, 0, 0}, WindowSize{0, 0}},
        {"three bytes", {0, 80, 0}, std::nullopt},
        {"five bytes", {0, 80, 0, 24, 0}, std::nullopt},
        {"empty", {}, std::nullopt},
        {"longer than the kept bytes", Bytes(1000, 7), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Session s;
        // WILL has to come before the report, in the same packet at the latest, since a size from
        // a client that hasn't agreed is ignored.
        s.Answer(Cat({{kIac, kWill, kWindowSize, kIac, kSb, kWindowSize}, row.payload, {kIac, kSe}}));
        EXPECT_EQ(s.session.KnownWindowSize(), row.size);
        EXPECT_FALSE(s.session.HangUpRequest());
    }
}

TEST(TelnetSession, WindowSizeFollowsResizesAndIgnoresBadReports) {
    Session s;
    s.Answer({kIac, kWill, kWindowSize, kIac, kSb, kWindowSize, 0, 80, 0, 24, kIac, kSe});
    s.Answer({kIac, kSb, kWindowSize, 0, 132, 0, 43, kIac, kSe});
    EXPECT_EQ(s.session.KnownWindowSize(), (WindowSize{132, 43}));
    // Three payload bytes are no size. The last good one stays in force, rather than being cleared
    // or partly overwritten.
    s.Answer({kIac, kSb, kWindowSize, 0, 1, 2, kIac, kSe});
    EXPECT_EQ(s.session.KnownWindowSize(), (WindowSize{132, 43}));
}

TEST(TelnetSession, WindowSizeBeforeTheClientAgreesIsIgnored) {
    Session s;
    // The server's own DO from the opening is not enough to accept a size; the client's WILL is
    // missing here.
    s.Answer({kIac, kSb, kWindowSize, 0, 80, 0, 24, kIac, kSe});
    EXPECT_FALSE(s.session.KnownWindowSize());
}

TEST(TelnetSession, SubnegotiationCutShortByACommandIsDroppedAndTheCommandTaken) {
    Session s;
    s.Answer({kIac, kWill, kWindowSize});
    // The four size bytes are complete, but IAC is followed by WILL and not SE, so the report
    // never ended properly. WILL 99 is then handled as an ordinary command, and the bytes after it
    // are data again.
    EXPECT_EQ(s.Answer({kIac, kSb, kWindowSize, 0, 80, 0, 24, kIac, kWill, 99, 'o', 'k'}), (Bytes{kIac, kDont, 99}));
    EXPECT_FALSE(s.session.KnownWindowSize());
    EXPECT_EQ(s.session.TakeData(), Text("ok"));
}

TEST(TelnetSession, ReturnArrivesAsOneCrWhateverTheClientSends) {
    struct Row {
        const char* name;
        // Each entry goes to its own Receive call, so a row can cut the input between a CR and the
        // byte that belongs to it.
        std::vector<Bytes> packets;
        Bytes line;
    };
    // A CR swallows at most one NUL or LF right after it: CR NUL NUL H becomes CR NUL H, so an
    // extended key typed after Return keeps its leading NUL. The memory of the CR outlasts a
    // packet end, an empty packet and a command in between. Strings holding a NUL are given with
    // their length, as they would otherwise end there.
    const Row rows[] = {
        {"CR NUL", {Text(std::string("a\r\0b", 4))}, Text("a\rb")},
        {"CR LF", {Text("a\r\nb")}, Text("a\rb")},
        {"lone CR", {Text("a\rb")}, Text("a\rb")},
        {"CR CR NUL", {Text(std::string("\r\r\0", 3))}, Text("\r\r")},
        {"CR LF LF keeps the second LF", {Text("\r\n\n")}, Text("\r\n")},
        {"CR at the end of a packet, NUL at the start of the next",
         {Text("a\r"), Text(std::string("\0b", 2))},
         Text("a\rb")},
        {"CR at the end of a packet, LF at the start of the next", {Text("a\r"), Text("\nb")}, Text("a\rb")},
        {"CR, an empty packet, then NUL", {Text("\r"), {}, Text(std::string("\0", 1))}, Text("\r")},
        {"a command between CR and NUL", {{'\r', kIac, kNop, 0, 'x'}}, Text("\rx")},
        {"LF alone passes", {Text("a\nb")}, Text("a\nb")},
        {"NUL and scan code pass", {Text(std::string("\0H", 2))}, Text(std::string("\0H", 2))},
        {"Return, then an extended key", {Text(std::string("\r\0\0H", 4))}, Text(std::string("\r\0H", 3))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Session s;
        Bytes line;
        for (const Bytes& packet : row.packets) {
            s.session.Receive(packet);
            // Data is taken after each packet and joined, so a row checks the whole line and not
            // which packet released a byte.
            Bytes got = s.session.TakeData();
            line.insert(line.end(), got.begin(), got.end());
        }
        EXPECT_EQ(line, row.line);
    }
}

TEST(TelnetSession, IacIsEscapedBothWays) {
    Session s;
    // The pair is split between packets: the first IAC must be remembered, or the second would
    // start a command and take 'b' with it.
    s.session.Receive(Bytes{'a', kIac});
    s.session.Receive(Bytes{kIac, 'b', kIac, kIac});
    EXPECT_EQ(s.session.TakeData(), (Bytes{'a', 0xFF, 'b', 0xFF}));

    s.session.SendData(Bytes{'x', 0xFF, 0xFF, 'y'});
    EXPECT_EQ(s.session.TakeOutput(), (Bytes{'x', kIac, kIac, kIac, kIac, 'y'}));
}

TEST(TelnetSession, BareCrIsSentAsCrNulUntilBinaryOutputIsAgreed) {
    Session s;
    s.session.SendData(Text("a\rb\r\nc\r"));
    // Seven bytes become nine. The CR before LF goes out as it is, while the last CR, with nothing
    // behind it in this call, counts as bare and gets its NUL at once.
    EXPECT_EQ(s.session.TakeOutput(), Text(std::string("a\r\0b\r\nc\r\0", 9)));
    // DO agrees to the WILL of the opening, so output is binary from here on and CR needs no NUL.
    s.Answer({kIac, kDo, kBinary});
    s.session.SendData(Text("a\rb\r\nc\r"));
    EXPECT_EQ(s.session.TakeOutput(), Text("a\rb\r\nc\r"));
}

TEST(TelnetSession, BinaryDataPassesEveryByteFromAClientInBinaryMode) {
    Session s;
    s.Answer({kIac, kDo, kBinary, kIac, kWill, kBinary});
    s.session.BeginBinaryData();
    EXPECT_EQ(s.session.TakeOutput(), Bytes{});  // binary is in force already
    // CR NUL and CR LF stay whole here, unlike in line input. Telnet commands still apply in
    // binary: IAC IAC gives one 0xFF and IAC NOP vanishes, so the five bytes at the end leave 0xFF
    // and 0x08.
    s.session.Receive(Cat({Text(std::string("\r\0\r\n\r", 5)), {kIac, kIac, kIac, kNop, 0x08}}));
    EXPECT_EQ(s.session.TakeData(), Cat({Text(std::string("\r\0\r\n\r", 5)), {0xFF, 0x08}}));
    s.session.SendData(Cat({Text("\r"), {0xFF}, Text(std::string("\r\0", 2))}));
    EXPECT_EQ(s.session.TakeOutput(), Cat({Text("\r"), {kIac, kIac}, Text(std::string("\r\0", 2))}));
    // Back to line input: Return is one CR again, and nothing is renegotiated.
    s.session.EndBinaryData();
    EXPECT_EQ(s.session.TakeOutput(), Bytes{});
    // Binary is still agreed in both directions, yet CR LF gives one CR: the folding depends on
    // whether binary data is under way, not on the option alone.
    s.session.Receive(Text("a\r\nb"));
    EXPECT_EQ(s.session.TakeData(), Text("a\rb"));
}

TEST(TelnetSession, BinaryDataAsksForBinaryWhereRefusedAndTurnsItOffAfter) {
    Session s;
    // The client refuses both binary requests of the opening, so BeginBinaryData has to ask anew,
    // once for each direction.
    s.Answer({kIac, kDont, kBinary, kIac, kWont, kBinary});
    s.session.BeginBinaryData();
    EXPECT_EQ(s.session.TakeOutput(), (Bytes{kIac, kWill, kBinary, kIac, kDo, kBinary}));
    // Two requests are open, and a transfer that must not lose a NUL has to wait for the answers
    // to both.
    EXPECT_FALSE(s.session.BinaryNegotiationSettled());
    // While the client still refuses, its CR NUL is a bare CR and ours too.
    s.session.Receive(Text(std::string("\r\0x", 3)));
    EXPECT_EQ(s.session.TakeData(), Text("\rx"));
    EXPECT_EQ(s.Answer({kIac, kDo, kBinary, kIac, kWill, kBinary}), Bytes{});
    EXPECT_TRUE(s.session.BinaryNegotiationSettled());
    // The same three bytes as before now keep their NUL, because the client has agreed to send
    // binary.
    s.session.Receive(Text(std::string("\r\0x", 3)));
    EXPECT_EQ(s.session.TakeData(), Text(std::string("\r\0x", 3)));
    s.session.EndBinaryData();
    // Binary was turned on for the transfer alone, so ending it withdraws both directions. Where
    // it was in force beforehand, as in the test above, it is left on.
    EXPECT_EQ(s.session.TakeOutput(), (Bytes{kIac, kWont, kBinary, kIac, kDont, kBinary}));
    // The client's acknowledgements need no answer, and binary is off.
    EXPECT_EQ(s.Answer({kIac, kDont, kBinary, kIac, kWont, kBinary}), Bytes{});
    EXPECT_FALSE(s.session.Enabled(TelnetSide::Local, kBinary));
    EXPECT_FALSE(s.session.Enabled(TelnetSide::Remote, kBinary));
}

TEST(TelnetSession, InterruptProcessHangsUpAndLaterInputIsIgnored) {
    Session s;
    // Bytes ahead of IP still reach the line. All that follows in the same packet is dropped, so
    // "cd" is lost and AYT gets no reply.
    s.session.Receive(Cat({Text("ab"), {kIac, kIp}, Text("cd"), {kIac, kAyt}}));
    EXPECT_EQ(s.session.HangUpRequest(), HangUpReason::InterruptProcess);
    EXPECT_EQ(s.session.TakeData(), Text("ab"));
    EXPECT_EQ(s.session.TakeOutput(), Bytes{});
    // WILL 99 would normally draw DONT 99; after the hang-up request even negotiation is silent.
    s.session.Receive(Cat({Text("ef"), {kIac, kWill, 99}}));
    EXPECT_EQ(s.session.TakeData(), Bytes{});
    EXPECT_EQ(s.session.TakeOutput(), Bytes{});
}

TEST(TelnetSession, AreYouThereIsAnsweredOncePerPacket) {
    Session s;
    EXPECT_EQ(s.Answer({kIac, kAyt}), Text("\r\n[Yes]\r\n"));
    // One reply stands for the whole packet: 2000 bytes in, 9 bytes out. A reply to each would
    // make the output several times larger than the input.
    EXPECT_EQ(s.Answer(Repeat({kIac, kAyt}, 1000)), Text("\r\n[Yes]\r\n"));
    EXPECT_EQ(s.session.TakeData(), Bytes{});
}

TEST(TelnetSession, OtherCommandsReachTheLineOnlyAsEraseCharacter) {
    struct Row {
        const char* name;
        uint8_t command;
        Bytes line;
    };
    // EC turns into a backspace for the line to act on. The other commands leave no trace and do
    // not part the data around them, so 'a' and 'b' arrive side by side.
    const Row rows[] = {
        {"EC is a backspace", kEc, {'a', '\b', 'b'}},
        {"EL", kEl, {'a', 'b'}},
        {"NOP", kNop, {'a', 'b'}},
        {"DM", kDm, {'a', 'b'}},
        {"BREAK", kBreak, {'a', 'b'}},
        {"AO", kAo, {'a', 'b'}},
        {"GA", kGa, {'a', 'b'}},
        {"SE outside a subnegotiation", kSe, {'a', 'b'}},
        {"unknown command byte", 0x05, {'a', 'b'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Session s;
        EXPECT_EQ(s.Answer({'a', kIac, row.command, 'b'}), Bytes{});
        EXPECT_EQ(s.session.TakeData(), row.line);
        EXPECT_FALSE(s.session.HangUpRequest());
    }
}

TEST(TelnetSession, LongUnknownSubnegotiationIsConsumedUpToItsEnd) {
    Session s;
    s.session.Receive(Bytes{kIac, kSb, 99});
    // Just short of the bound, fed in packets, with IAC IAC and other bytes inside.
    const Bytes chunk = Cat({Repeat(Text("x"), 1000), {kIac, kIac}, Repeat({kSe}, 22)});
    for (int i = 0; i < 1000; ++i) s.session.Receive(chunk);
    s.session.Receive(Cat({{kIac, kSe}, Text("ok")}));
    EXPECT_FALSE(s.session.HangUpRequest());
    EXPECT_EQ(s.session.TakeData(), Text("ok"));
}

TEST(TelnetSession, SubnegotiationWithoutEndHangsUpPastOneMegabyte) {
    Session s;
    // The option byte and IS count: the subnegotiation is then exactly 1 MiB long.
    s.session.Receive(Bytes{kIac, kSb, kTerminalType, kTerminalTypeIs});
    // 2 + 1,048,574 bytes reach the bound exactly, which is still allowed; the next byte is the
    // one too many.
    s.session.Receive(Bytes((size_t{1} << 20) - 2, 'x'));
    EXPECT_FALSE(s.session.HangUpRequest());
    s.session.Receive(Bytes{'x'});
    EXPECT_EQ(s.session.HangUpRequest(), HangUpReason::SubnegotiationTooLong);
    // A proper end that comes too late doesn't revive the session, so "late" never reaches the
    // line.
    s.session.Receive(Cat({{kIac, kSe}, Text("late")}));
    EXPECT_EQ(s.session.TakeData(), Bytes{});
}

TEST(TelnetSession, OptionStormHangsUp) {
    struct Row {
        const char* name;
        Bytes storm;
    };
    // The first two rows pass the limit for one option, with 33 commands and with 17 * 2 = 34. The
    // third sends 4 * 256 + 1 = 1025 commands but no option more than five times, so only a count
    // over all options can catch it.
    const Row rows[] = {
        {"one option over and over", Repeat({kIac, kWill, 99}, 33)},
        {"one option toggled", Repeat({kIac, kDo, kEcho, kIac, kDont, kEcho}, 17)},
        {"every option",
         [] {
             Bytes all;
             for (uint8_t verb : {kWill, kWont, kDo, kDont}) {
                 // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop
                 // would not end.
                 for (int option = 0; option < 256; ++option) all.insert(all.end(), {kIac, verb, uint8_t(option)});
             }
             return Cat({all, {kIac, kWill, 0}});
         }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Session s;
        const Bytes answers = s.Answer(row.storm);
        EXPECT_EQ(s.session.HangUpRequest(), HangUpReason::OptionStorm);
        // Even until the hang-up, the session must not send more than it got.
        EXPECT_LE(answers.size(), row.storm.size());
    }
}

TEST(TelnetSession, NegotiationWithinTheBoundsIsNotAStorm) {
    Session s;
    // With 32 commands for one option the session goes on; the storm row with the same command and
    // one more hangs up.
    s.Answer(Repeat({kIac, kWill, 99}, 32));
    EXPECT_FALSE(s.session.HangUpRequest());
}

}  // namespace
}  // namespace kesto::term
