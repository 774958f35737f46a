// Accepts telnet callers and gives each a free line. A connection beyond the
// configured lines gets a one-line notice and is closed, using up no line.
// The server does its socket work on the scheduler's thread, from the I/O hook.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>

#include "platform/host/host.h"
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
    void Refuse(int fd);
    int FreeLine() const;
    void Service(int line, term::TelnetConnection& connection, short revents);

    Host& host_;
    TelnetServerOptions options_;
    LineProgram program_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    // While accept cannot get a descriptor, listening pauses until this tick.
    Scheduler::Ticks acceptPausedUntil_ = 0;
    std::map<int, std::unique_ptr<term::TelnetConnection>> connections_;  // by line
};

}  // namespace kesto::host
