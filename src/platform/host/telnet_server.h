// Accepts telnet callers and gives each a free line. A connection beyond the
// configured lines, or beyond the connections one address may have before
// logging on, gets a one-line notice and is closed, using up no line. Until
// the caller has logged on, a connection that sends nothing at first, or
// floods the line with more than its type-ahead, is hung up.
// The server does its socket work on the scheduler's thread, from the I/O hook.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

#include "platform/host/host.h"
#include "platform/host/refusal_notes.h"
#include "platform/term/charset.h"
#include "platform/term/telnet_connection.h"

namespace kesto::host {

struct TelnetServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 2323;  // 0: any free port (tests)
    int firstLine = 1;
    int lastLine = 16;
    term::CharsetSetting charset = term::CharsetSetting::Auto;
    size_t maxQueuedBytes = 64 * 1024;
    // A new connection that sends nothing for this long is closed.
    uint32_t firstByteTimeoutTicks = 1000;
    // Connections from one address that have not logged on yet; more are
    // told and closed.
    uint32_t unauthenticatedPerAddress = 3;
};

class TelnetServer {
public:
    using LineProgram = std::function<void(LineServices&, term::TelnetConnection&)>;

    TelnetServer(Host& host, TelnetServerOptions options, LineProgram program);
    ~TelnetServer();

    // Opens the listening socket; an error message, empty when done.
    std::string Listen();
    uint16_t Port() const { return port_; }
    size_t Connections() const { return connections_.size(); }

    // Adds the server's sockets to a poll set, and handles what poll found.
    void AddPollFds(std::vector<pollfd>& fds) const;
    void HandlePoll(const std::vector<pollfd>& fds);

private:
    void Accept();
    void Refuse(int fd, std::string_view notice);
    size_t UnauthenticatedFrom(const std::string& address) const;
    // Hangs up pre-logon connections that have sent nothing in time.
    void HangUpSilent();
    int FreeLine() const;

    Host& host_;
    TelnetServerOptions options_;
    LineProgram program_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    // While accept cannot get a descriptor, listening pauses until this tick.
    Scheduler::Ticks acceptPausedUntil_ = 0;
    RefusalNotes refusals_;
    struct Call {
        std::unique_ptr<term::TelnetConnection> connection;
        std::string address;
        Scheduler::Ticks connectedTick = 0;
    };
    std::map<int, Call> connections_;  // by line
};

}  // namespace kesto::host
