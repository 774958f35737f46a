// The session against a real client implementation: libtelnet playing the
// caller's side, the two exchanging bytes until neither has more to say.
#include <gtest/gtest.h>

#include <cstddef>  // libtelnet.h uses size_t without including it
#include <string>
#include <utility>

#include <libtelnet.h>

#include "platform/term/telnet_session.h"
#include "term/telnet_bytes.h"

namespace kesto::term {
namespace {

using namespace telnet;
using testing::Bytes;
using testing::Text;

// A client that wants character mode, names its terminal and reports its size.
const telnet_telopt_t kWillingClient[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},  {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT}, {-1, 0, 0},
};

// The caller's side, played by libtelnet. Bytes from the server go in through Receive; the text
// found in them lands in data, and whatever the library wants to send, its own replies included,
// gathers in output_ until TakeOutput. Nothing travels by itself, so the test decides when either
// side hears the other.
class Client {
public:
    // libtelnet keeps this pointer for its events, so the object must stay where it was built.
    explicit Client(const telnet_telopt_t* options) : telnet_(telnet_init(options, &Client::OnEvent, 0, this)) {}
    ~Client() { telnet_free(telnet_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void Receive(const Bytes& bytes) {
        telnet_recv(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // telnet_send doubles each 0xFF itself, so callers pass plain data.
    void Send(const Bytes& bytes) { telnet_send(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
    // Leaves the buffer empty, so no byte is delivered twice.
    Bytes TakeOutput() { return std::exchange(output_, {}); }

    Bytes data;
    std::string terminalType = "syncterm";
    // Width, then height, each as two bytes with the high one first: 80 by 25.
    Bytes window = {0, 80, 0, 25};

private:
    // Runs inside telnet_recv and telnet_send, so both buffers are up to date when Receive or Send
    // returns.
    static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* selfPointer) {
        auto& self = *static_cast<Client*>(selfPointer);
        switch (event->type) {
            case TELNET_EV_SEND: {
                const auto* bytes = reinterpret_cast<const uint8_t*>(event->data.buffer);
                self.output_.insert(self.output_.end(), bytes, bytes + event->data.size);
                break;
            }
            case TELNET_EV_DATA: {
                const auto* bytes = reinterpret_cast<const uint8_t*>(event->data.buffer);
                self.data.insert(self.data.end(), bytes, bytes + event->data.size);
                break;
            }
            case TELNET_EV_TTYPE:
                // The answer comes back through this handler as a nested send event, which puts it
                // in output_.
                if (event->ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet, self.terminalType.c_str());
                break;
            case TELNET_EV_DO:
                // Agreeing to NAWS does not yet tell the size. The client has to send it unasked,
                // so it follows the server's DO at once.
                if (event->neg.telopt == TELNET_TELOPT_NAWS) {
                    telnet_begin_sb(telnet, TELNET_TELOPT_NAWS);
                    telnet_send(telnet, reinterpret_cast<const char*>(self.window.data()), self.window.size());
                    telnet_finish_sb(telnet);
                }
                break;
            default: break;
        }
    }

    telnet_t* telnet_;
    Bytes output_;
};

// Passes bytes both ways until both sides are quiet; the number of rounds it took.
int Converse(TelnetSession& server, Client& client) {
    // The cap stops two sides that would answer each other forever.
    for (int round = 1; round <= 50; ++round) {
        Bytes toClient = server.TakeOutput();
        client.Receive(toClient);
        Bytes toServer = client.TakeOutput();
        server.Receive(toServer);
        // What the server says to toServer is only fetched in the next round, so the talk is over
        // only when a whole round carried nothing either way. That silent round is counted too.
        if (toClient.empty() && toServer.empty()) return round;
    }
    // Negative, so that the tests' check for more than 0 rounds fails.
    return -1;
}

TEST(TelnetPeer, WillingClientSettlesWithEverythingAgreed) {
    TelnetSession server;
    Client client(kWillingClient);
    const int rounds = Converse(server, client);
    EXPECT_GT(rounds, 0);
    // The last round is the silent one, which leaves at most three that carry bytes.
    EXPECT_LE(rounds, 4);
    EXPECT_TRUE(server.Enabled(TelnetSide::Local, kEcho));
    EXPECT_TRUE(server.Enabled(TelnetSide::Local, kSuppressGoAhead));
    EXPECT_TRUE(server.Enabled(TelnetSide::Local, kBinary));
    EXPECT_TRUE(server.Enabled(TelnetSide::Remote, kBinary));
    EXPECT_EQ(server.KnownTerminalType(), "syncterm");
    EXPECT_EQ(server.KnownWindowSize(), (WindowSize{80, 25}));
    EXPECT_FALSE(server.HangUpRequest());
}

TEST(TelnetPeer, ClientRefusingEverythingSettlesToo) {
    TelnetSession server;
    // Without an option list libtelnet supports nothing and turns down whatever it is offered.
    Client client(nullptr);
    EXPECT_GT(Converse(server, client), 0);
    EXPECT_FALSE(server.Enabled(TelnetSide::Local, kBinary));
    // A refusal is an answer too: the question is settled although no type is known.
    EXPECT_TRUE(server.TerminalTypeSettled());
    EXPECT_FALSE(server.KnownTerminalType());
    EXPECT_FALSE(server.KnownWindowSize());
    // Output stays on the network virtual terminal's rules.
    server.SendData(Text("a\rb"));
    Converse(server, client);
    // Without binary mode a bare CR goes out as CR NUL, and libtelnet hands the NUL on as data.
    // The length of 4 is given because the string would otherwise end at that NUL.
    EXPECT_EQ(client.data, Text(std::string("a\r\0b", 4)));
}

TEST(TelnetPeer, IacBytesSurviveBothWays) {
    TelnetSession server;
    Client client(kWillingClient);
    // 0xFF is also IAC, so a size of 255 comes out wrong unless one side doubles the byte and the
    // other undoes it.
    client.window = {0, 0xFF, 0, 0xFF};  // NAWS escapes them
    Converse(server, client);
    EXPECT_EQ(server.KnownWindowSize(), (WindowSize{255, 255}));

    client.Send({'a', 0xFF, 'b'});
    server.SendData(Bytes{0xFF, 'c', 0xFF});
    Converse(server, client);
    EXPECT_EQ(server.TakeData(), (Bytes{'a', 0xFF, 'b'}));
    EXPECT_EQ(client.data, (Bytes{0xFF, 'c', 0xFF}));
}

TEST(TelnetPeer, ClientReturnArrivesAsOneCr) {
    TelnetSession server;
    Client client(kWillingClient);
    Converse(server, client);
    // libtelnet 0.21 sends what it is given: CR NUL and CR LF as the client wrote them.
    client.Send(Text(std::string("one\r\0two\r\nthree\r", 16)));
    Converse(server, client);
    // CR NUL and CR LF each shrink to one CR, even though this client has agreed to binary mode.
    // The CR at the very end has nothing after it and must still arrive, not wait for a next byte.
    EXPECT_EQ(server.TakeData(), Text("one\rtwo\rthree\r"));
}

}  // namespace
}  // namespace kesto::term
