// The telnet parser's reading of a byte stream: the same however the stream
// is cut into packets, and the same data bytes as libtelnet's reading.
#include "platform/term/telnet_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "term/libtelnet_reference.h"
#include "term/telnet_bytes.h"

namespace kesto::term {
namespace {

using namespace telnet;
using testing::Bytes;
using testing::Cat;
using testing::Repeat;
using testing::Text;

// Every event as a line of text; data runs are joined, since where a run is
// cut depends on the packets.
class Recorder final : public TelnetParser::Handler {
public:
    void OnData(std::span<const uint8_t> bytes) override {
        if (events.empty() || !events.back().starts_with("data")) events.emplace_back("data");
        for (uint8_t b : bytes) events.back() += Hex(b);
    }
    void OnCommand(uint8_t command) override { events.push_back("command" + Hex(command)); }
    void OnNegotiation(uint8_t verb, uint8_t option) override {
        events.push_back("negotiate" + Hex(verb) + Hex(option));
    }
    void OnSubnegotiation(uint8_t option, std::span<const uint8_t> payload) override {
        std::string line = "sub" + Hex(option) + " :";
        for (uint8_t b : payload) line += Hex(b);
        events.push_back(line);
    }
    void OnSubnegotiationTooLong() override { events.emplace_back("too long"); }

    std::vector<std::string> events;

private:
    static std::string Hex(uint8_t b) {
        char text[4];
        std::snprintf(text, sizeof text, " %02X", b);
        return text;
    }
};

struct Row {
    const char* name;
    Bytes input;
};

const std::vector<Row>& StreamRows() {
    static const std::vector<Row> rows = {
        {"plain text", Text("hello")},
        {"escaped IAC", {'a', kIac, kIac, 'b'}},
        {"commands", {'a', kIac, kNop, kIac, kAyt, kIac, kIp, kIac, 0x05, 'b'}},
        {"negotiation", {kIac, kWill, kBinary, 'x', kIac, kDont, 200}},
        {"subnegotiation with IAC IAC inside", {kIac, kSb, kWindowSize, 0, kIac, kIac, 0, 24, kIac, kSe, 'z'}},
        {"empty subnegotiation", {kIac, kSb, 42, kIac, kSe}},
        {"subnegotiation of option 255", {kIac, kSb, kIac, 'x', kIac, kSe, 'y'}},
        {"subnegotiation cut short by a command", {kIac, kSb, 24, 0, 'a', kIac, kWill, 3, 'b'}},
        {"subnegotiation restarted", {kIac, kSb, 24, 'a', kIac, kSb, 31, 'b', kIac, kSe}},
        {"SE bytes inside a subnegotiation", {kIac, kSb, 99, kSe, kSe, kIac, kSe, 'q'}},
        {"stray SE", {'a', kIac, kSe, 'b'}},
        {"IAC at the very end", {'a', kIac}},
        {"verb at the very end", {'a', kIac, kDo}},
        {"subnegotiation never closed", {kIac, kSb, 24, 0, 'x', 'y'}},
        {"long unknown subnegotiation", Cat({{kIac, kSb, 99}, Bytes(5000, 'x'), {kIac, kSe}, Text("after")})},
        {"high bytes and NUL", {0x00, 0x80, 0xFE, 0xF0, 0xFB, 0x0D, 0x00}},
    };
    return rows;
}

TEST(TelnetParser, ReadsTheSameWhateverThePackets) {
    for (const Row& row : StreamRows()) {
        SCOPED_TRACE(row.name);
        Recorder whole;
        TelnetParser(whole).Feed(row.input);
        Recorder bytewise;
        TelnetParser parser(bytewise);
        for (uint8_t b : row.input) parser.Feed(std::span(&b, 1));
        EXPECT_EQ(bytewise.events, whole.events);
    }
}

TEST(TelnetParser, FindsTheDataBytesLibtelnetFinds) {
    for (const Row& row : StreamRows()) {
        SCOPED_TRACE(row.name);
        testing::LibtelnetReference reference;
        reference.Feed(row.input);
        testing::ParserData ours;
        TelnetParser(ours).Feed(row.input);
        ASSERT_FALSE(reference.Diverged());
        EXPECT_EQ(ours.data, reference.Data());
    }
}

TEST(TelnetParser, EventsOfAMixedStream) {
    Recorder recorder;
    TelnetParser(recorder).Feed(Bytes{'h', 'i', kIac, kIac, kIac, kWill, kTerminalType, kIac, kSb, kTerminalType,
                                      kTerminalTypeIs, 'v', 't', kIac, kSe, kIac, kAyt, '!'});
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "data 68 69 FF",
                                   "negotiate FB 18",
                                   "sub 18 : 00 76 74",
                                   "command F6",
                                   "data 21",
                               }));
}

TEST(TelnetParser, SubnegotiationPastItsBoundIsReportedOnceAndStillConsumed) {
    Recorder recorder;
    TelnetParser parser(recorder, TelnetParser::Limits{.keptBytes = 8, .longestBytes = 100});
    parser.Feed(Cat({{kIac, kSb, 99}, Repeat(Text("x"), 300), {kIac, kSe}, Text("ok")}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"too long", "data 6F 6B"}));
}

// libtelnet 0.21 lets the part of a subnegotiation beyond its 16 KiB buffer
// out as data, so a client could type through it; ours consumes it all.
TEST(TelnetParser, LongSubnegotiationDoesNotSpillIntoData) {
    const Bytes input = Cat({{kIac, kSb, 99}, Bytes(20000, 'x'), {kIac, kSe}, Text("ok")});
    testing::ParserData ours;
    TelnetParser(ours).Feed(input);
    EXPECT_EQ(ours.data, Text("ok"));

    testing::LibtelnetReference reference;
    reference.Feed(input);
    EXPECT_TRUE(reference.Diverged());
}

// libtelnet 0.21 starts inflating its input on any COMPRESS2 subnegotiation,
// even one a client sends to a server; for us it is an unknown option.
TEST(TelnetParser, CompressSubnegotiationFromTheClientIsJustConsumed) {
    constexpr uint8_t kCompress2 = 86;
    const Bytes input = {kIac, kSb, kCompress2, kIac, kSe, 'o', 'k'};
    testing::ParserData ours;
    TelnetParser(ours).Feed(input);
    EXPECT_EQ(ours.data, Text("ok"));

    testing::LibtelnetReference reference;
    reference.Feed(input);
    EXPECT_TRUE(reference.Diverged());
    EXPECT_EQ(reference.Data(), Bytes{});
}

// libtelnet 0.21 drops the command byte that cuts an ENVIRON subnegotiation
// short and takes the next data byte as a command instead.
TEST(TelnetParser, EnvironSubnegotiationCutShortKeepsItsCommand) {
    constexpr uint8_t kNewEnviron = 39;
    const Bytes input = {kIac, kSb, kNewEnviron, 0, kIac, kNop, 'o', 'k'};
    testing::ParserData ours;
    TelnetParser(ours).Feed(input);
    EXPECT_EQ(ours.data, Text("ok"));

    testing::LibtelnetReference reference;
    reference.Feed(input);
    EXPECT_TRUE(reference.Diverged());
}

}  // namespace
}  // namespace kesto::term
