/*
 * Takes telnet calls from a listening socket and runs a program on a free line for each. The
 * owner's poll loop drives it: one method supplies the descriptors to wait for, the other acts on
 * the results, freeing ended lines, accepting calls and serving sockets, then hanging up silent
 * callers. The connection map, keyed by line, is the shared state: it owns the connections, marks
 * lines as taken and is what the per-address count goes through. An entry outlives its closed
 * connection until the line's program has ended.
 */
#include "platform/host/telnet_server.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host/connection_service.h"
#include "platform/host/line_control.h"
#include "platform/host/line_services.h"
#include "platform/host/listen_socket.h"

namespace kesto::host {

namespace {

constexpr char kAllLinesBusy[] = "All lines are busy; please call again later.\r\n";
constexpr char kTooManyFromAddress[] = "Too many calls from your address; please call again later.\r\n";
// After accept runs out of descriptors, listening rests this long (ticks).
constexpr Scheduler::Ticks kAcceptPause = 100;
}  // namespace

TelnetServer::TelnetServer(Host& host, TelnetServerOptions options, LineProgram program)
    : host_(host), options_(std::move(options)), program_(std::move(program)) {}

TelnetServer::~TelnetServer() {
    if (listenFd_ >= 0) close(listenFd_);
}

std::string TelnetServer::Listen() {
    ListenSocket socket = OpenListenSocket(options_.address, options_.port);
    listenFd_ = socket.fd;
    port_ = socket.port;
    return socket.error;
}

// Takes the lowest line that passes three tests: no connection in the map, no program running in
// the scheduler, and the line is taking calls. The scheduler is asked as well because a line can
// be running without a telnet connection. Returns -1 when no line qualifies.
int TelnetServer::FreeLine() const {
    for (int line = options_.firstLine; line <= options_.lastLine; ++line) {
        if (connections_.count(line) == 0 && !host_.GetScheduler().IsRunning(line) && TakesCalls(host_, line))
            return line;
    }
    return -1;
}

size_t TelnetServer::UnauthenticatedFrom(const std::string& address) const {
    size_t count = 0;
    for (const auto& [line, call] : connections_) {
        // Closed connections still waiting for their program to end do not count against the
        // address, nor do callers who have logged on.
        if (call.address == address && !call.connection->Closed() && !host_.Line(line).authenticated) ++count;
    }
    return count;
}

// Takes over the descriptor and closes it, so the caller must not use it afterwards.
void TelnetServer::Refuse(int fd, std::string_view notice) {
    // A best-effort notice: the socket is fresh, so the short text fits its
    // buffer; a client that never reads does not hold the host up.
    ssize_t ignored = send(fd, notice.data(), notice.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)ignored;
    close(fd);
}

// Takes waiting calls until accepting yields no descriptor, so one poll result can start several
// calls. A refused call does not end the loop.
void TelnetServer::Accept() {
    for (;;) {
        AcceptedCall call = AcceptCall(listenFd_);
        const int fd = call.fd;
        if (fd < 0) {
            if (call.error == EMFILE || call.error == ENFILE || call.error == ENOBUFS || call.error == ENOMEM) {
                // The waiting call keeps the listening socket readable, so polling it during the
                // shortage would return at once, over and over. AddPollFds leaves it out until
                // this tick.
                acceptPausedUntil_ = host_.GetScheduler().Now() + kAcceptPause;
                host_.Log().Host("out of file descriptors; accepting paused");
            }
            return;
        }
        const std::string& address = call.address;
        int line = FreeLine();
        if (line < 0) {
            refusals_.Note(host_, "call from " + address + " refused: all lines busy");
            Refuse(fd, kAllLinesBusy);
            continue;
        }
        // The new call is not in the map yet, so with a limit of 3 the fourth call from an address
        // is the one refused.
        if (UnauthenticatedFrom(address) >= options_.unauthenticatedPerAddress) {
            refusals_.Note(host_, "call from " + address + " refused: too many from there not yet logged on");
            Refuse(fd, kTooManyFromAddress);
            continue;
        }
        auto connection = std::make_unique<term::TelnetConnection>(fd, options_.charset, options_.maxQueuedBytes);
        term::TelnetConnection* raw = connection.get();
        // The map must own the connection before the program starts, since the program holds only
        // the raw pointer. That pointer stays good because HandlePoll erases an entry only once
        // its line has stopped running.
        connections_[line] = Call{std::move(connection), address, host_.GetScheduler().Now()};
        host_.Log().Line(line, "telnet connection from " + address);
        StartCallOnLine(host_, line, *raw, address, [this, raw](LineServices& services) { program_(services, *raw); });
    }
}

void TelnetServer::AddPollFds(std::vector<pollfd>& fds) const {
    if (listenFd_ >= 0 && host_.GetScheduler().Now() >= acceptPausedUntil_) fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& [line, call] : connections_) {
        const term::TelnetConnection& connection = *call.connection;
        if (connection.Closed()) continue;
        // A full type-ahead is not read from: the caller's TCP window fills
        // and his sending stops, without the host holding more.
        short events = host_.InputRoom(line) != 0 ? POLLIN : 0;
        // Write readiness is asked for only while output waits; an idle socket is nearly always
        // writable and would wake the poll constantly.
        if (connection.WantsWrite()) events = static_cast<short>(events | POLLOUT);
        fds.push_back({connection.Fd(), events, 0});
    }
}

// A single received byte exempts a connection for good, so this catches only callers who have sent
// nothing at all. The entry stays in the map after the hang-up, and HandlePoll removes it when the
// line's program has ended.
void TelnetServer::HangUpSilent() {
    Scheduler::Ticks now = host_.GetScheduler().Now();
    for (auto& [line, call] : connections_) {
        term::TelnetConnection& connection = *call.connection;
        if (connection.Closed() || connection.BytesReceived() != 0) continue;
        if (now - call.connectedTick < options_.firstByteTimeoutTicks) continue;
        host_.Log().Line(line, "nothing received from " + call.address + "; hanging up");
        connection.Close();
        host_.DropLine(line);
    }
}

void TelnetServer::HandlePoll(const std::vector<pollfd>& fds) {
    // Lines whose program has ended give their connection back first, so a
    // caller who calls again at once finds the line free.
    for (auto it = connections_.begin(); it != connections_.end();) {
        // Both conditions are needed: a closed connection may still be in use by its program, and
        // erasing it then would leave that program with a dangling pointer.
        if (it->second.connection->Closed() && !host_.GetScheduler().IsRunning(it->first)) {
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
        for (auto& [line, call] : connections_) {
            if (call.connection->Fd() == fd.fd) {
                ServiceConnection(host_, line, *call.connection, fd.revents);
                break;
            }
        }
    }
    // Runs on every call, whatever poll reported, because a silent caller produces no event of its
    // own.
    HangUpSilent();
}

}  // namespace kesto::host
