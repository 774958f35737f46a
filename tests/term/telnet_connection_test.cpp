// A telnet caller's socket as a terminal: output is collected and written in
// one piece at Flush, and the type-ahead read is bounded by the room given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/term/telnet_connection.h"

namespace kesto::term {
namespace {

// What the peer can read now, without waiting.
std::string Readable(int fd) {
    std::string seen;
    char buffer[65536];
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Nothing waiting, a closed peer and an error all end the read here, so an empty string
        // does not tell them apart.
        if (n <= 0) return seen;
        seen.append(buffer, static_cast<size_t>(n));
    }
}

struct Pair {
    int fds[2] = {-1, -1};
    Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    // Closes the peer's end only; the other descriptor is handed to the connection. Each test
    // declares the pair first, so the connection is destroyed while its peer is still open.
    ~Pair() { close(fds[1]); }
};

// The span borrows the text, so the string has to outlive its use.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(TelnetConnection, OutputGoesOutInOnePieceAtFlushOrWhenEnoughHasBuiltUp) {
    Pair pair;
    TelnetConnection connection(pair.fds[0], CharsetSetting::Cp437, 64 * 1024);
    // Emptied first, so that the sizes measured later count the listing alone.
    Readable(pair.fds[1]);  // the opening negotiation
    connection.SettleCharset();
    const std::string line = "an eighty-column line of a listing, sent with its line end..........\r\n";
    // Ten lines must stay below kTerminalFlushBytes, or a Send would write them before the Flush.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(connection.Send(Bytes(line)));
    EXPECT_EQ(Readable(pair.fds[1]), "") << "nothing is written before the line lets the others run";
    connection.Flush();
    EXPECT_EQ(Readable(pair.fds[1]).size(), 10 * line.size());

    size_t sent = 0;
    // Ends with the line that reaches or passes the limit. No Flush follows, so that last Send has
    // to write everything by itself.
    while (sent < kTerminalFlushBytes) {
        ASSERT_TRUE(connection.Send(Bytes(line)));
        sent += line.size();
    }
    EXPECT_EQ(Readable(pair.fds[1]).size(), sent) << "written once the flush size is reached";
}

TEST(TelnetConnection, ReadsNoMoreThanTheRoomItIsGiven) {
    Pair pair;
    TelnetConnection connection(pair.fds[0], CharsetSetting::Cp437, 64 * 1024);
    connection.SettleCharset();
    std::string keys(10000, 'A');
    ASSERT_EQ(send(pair.fds[1], keys.data(), keys.size(), 0), static_cast<ssize_t>(keys.size()));
    EXPECT_EQ(connection.ReadAvailable(100).size(), 100u);
    // A socket read of zero bytes returns 0, just as a hang-up does. Having no room must not be
    // taken for one, which Closed checks below.
    EXPECT_EQ(connection.ReadAvailable(0).size(), 0u);
    // Counts what was taken in, not what the peer sent: 100 of the 10000 keys.
    EXPECT_EQ(connection.DataBytesReceived(), 100u);
    EXPECT_FALSE(connection.Closed());
}

}  // namespace
}  // namespace kesto::term
