#include "platform/host/telnet_server.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host/line_services.h"

namespace kesto::host {

namespace {

constexpr char kAllLinesBusy[] = "All lines are busy; please call again later.\r\n";
// After accept runs out of descriptors, listening rests this long (ticks).
constexpr Scheduler::Ticks kAcceptPause = 100;
constexpr int kSocketSendBuffer = 64 * 1024;
// Room for a burst of callers connecting at once (the kernel caps it at its
// own somaxconn).
constexpr int kListenBacklog = SOMAXCONN > 4096 ? SOMAXCONN : 4096;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

TelnetServer::TelnetServer(Host& host, TelnetServerOptions options, LineProgram program)
    : host_(host), options_(std::move(options)), program_(std::move(program)) {}

TelnetServer::~TelnetServer() {
    if (listenFd_ >= 0) close(listenFd_);
}

std::string TelnetServer::Listen() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return std::string("cannot open a socket: ") + std::strerror(errno);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    if (inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) != 1) {
        return "not an IPv4 address: " + options_.address;
    }
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, kListenBacklog) != 0) {
        return "cannot listen on " + options_.address + ":" + std::to_string(options_.port) + ": " +
               std::strerror(errno);
    }
    SetNonBlocking(listenFd_);
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    return {};
}

int TelnetServer::FreeLine() const {
    for (int line = options_.firstLine; line <= options_.lastLine; ++line) {
        if (connections_.count(line) == 0 && !host_.GetScheduler().IsRunning(line)) return line;
    }
    return -1;
}

void TelnetServer::Refuse(int fd) {
    // A best-effort notice: the socket is fresh, so the short text fits its
    // buffer; a client that never reads does not hold the host up.
    ssize_t ignored = send(fd, kAllLinesBusy, sizeof kAllLinesBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)ignored;
    close(fd);
}

void TelnetServer::Accept() {
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                acceptPausedUntil_ = host_.GetScheduler().Now() + kAcceptPause;
                host_.Log().Host("out of file descriptors; accepting paused");
            }
            return;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A small kernel buffer keeps what a silent client can leave unread
        // bounded, so its line notices and waits (then drops) in good time.
        int sendBuffer = kSocketSendBuffer;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        int line = FreeLine();
        if (line < 0) {
            Refuse(fd);
            continue;
        }
        auto connection = std::make_unique<term::TelnetConnection>(fd, options_.charset, options_.maxQueuedBytes);
        term::TelnetConnection* raw = connection.get();
        connections_[line] = std::move(connection);
        host_.Log().Line(line, "telnet connection");
        host_.StartLine(line, raw, [this, raw, line](LineServices& services) {
            try {
                program_(services, *raw);
            } catch (const LineDropped&) {
            }
            // The line is free again once its program ends; the socket goes
            // with it.
            raw->Close();
            host_.Line(line).terminal = nullptr;
            host_.Log().Line(line, "call ended");
        });
    }
}

void TelnetServer::AddPollFds(std::vector<pollfd>& fds) const {
    if (listenFd_ >= 0 && host_.GetScheduler().Now() >= acceptPausedUntil_) fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& [line, connection] : connections_) {
        if (connection->Closed()) continue;
        short events = POLLIN;
        if (connection->WantsWrite()) events = static_cast<short>(events | POLLOUT);
        fds.push_back({connection->Fd(), events, 0});
    }
}

void TelnetServer::Service(int line, term::TelnetConnection& connection, short revents) {
    if (revents & POLLOUT) connection.Flush();
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        std::vector<uint8_t> keys = connection.ReadAvailable();
        host_.DeliverBytes(line, keys);
    }
    if (connection.Closed()) {
        host_.Log().Line(line, "connection closed");
        host_.DropLine(line);
    }
}

void TelnetServer::HandlePoll(const std::vector<pollfd>& fds) {
    // Lines whose program has ended give their connection back first, so a
    // caller who calls again at once finds the line free.
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->second->Closed() && !host_.GetScheduler().IsRunning(it->first)) {
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.revents == 0) continue;
        if (fd.fd == listenFd_) {
            Accept();
            continue;
        }
        for (auto& [line, connection] : connections_) {
            if (connection->Fd() == fd.fd) {
                Service(line, *connection, fd.revents);
                break;
            }
        }
    }
}

}  // namespace kesto::host
