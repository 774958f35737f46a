// Serves the board's page over HTTP and takes its WebSocket as a line. The
// page is a fixed set of files read at start; no other path is answered, so
// nothing of the data directory or the drives can be reached. Each WebSocket
// gets the lowest free line, as a telnet caller does. The server does its
// socket work on the scheduler's thread, from the I/O hook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

#include "platform/host/host.h"
#include "platform/host/refusal_notes.h"
#include "platform/host/web_connection.h"

namespace kesto::host {

struct WebServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 8023;  // 0: any free port (tests)
    int firstLine = 1;
    int lastLine = 16;
    std::filesystem::path root;        // the page's files
    std::vector<std::string> origins;  // allowed besides the page's own
    std::vector<std::string> trustedProxies;
    size_t maxQueuedBytes = 64 * 1024;
    // Callers from one address not yet logged on, over every kind of line;
    // more are refused.
    uint32_t unauthenticatedPerAddress = 3;
    // Browsers still sending their request, and how long one may take.
    size_t maxPendingRequests = 64;
    Scheduler::Ticks requestTimeoutTicks = 1000;
};

class WebServer {
public:
    using LineProgram = std::function<void(LineServices&, WebConnection&)>;

    WebServer(Host& host, WebServerOptions options, LineProgram program);
    ~WebServer();

    // Reads the page's files and opens the listening socket; an error
    // message, empty when done.
    std::string Listen();
    uint16_t Port() const { return port_; }

    void AddPollFds(std::vector<pollfd>& fds) const;
    void HandlePoll(const std::vector<pollfd>& fds);

private:
    struct Pending {
        std::unique_ptr<WebConnection> connection;
        Scheduler::Ticks deadline = 0;
    };

    void Accept();
    void ServiceRequest(Pending& pending);
    void Answer(WebConnection& connection, const HttpRequest& request);
    void StartLine(int line, std::unique_ptr<WebConnection> connection, const std::string& address);
    int FreeLine() const;
    size_t UnauthenticatedFrom(const std::string& address) const;

    Host& host_;
    WebServerOptions options_;
    LineProgram program_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::map<std::string, std::string> files_;  // by asset path: its whole response
    std::vector<Pending> pending_;
    RefusalNotes refusals_;
    std::map<int, std::unique_ptr<WebConnection>> lines_;
};

}  // namespace kesto::host
