/*
 * Plays the client's side of a telnet call. Pump reads the socket and feeds libtelnet, which calls
 * OnEvent back with plain data, with bytes to send and with option changes; data gathers in
 * received_, where Expect looks for texts, or goes to the running program's input while RunProgram
 * has set sink_. Outgoing text passes through telnet_send, OnEvent and WriteAll. Nothing is read
 * in the background, so state changes only inside calls. HangUp sets fd_ to -1, which the methods
 * that use the socket test for.
 */
#include "transfer/telnet_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace kesto::testing {

namespace {

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// Each row is an option, what this side answers and what it lets the host do. The binary row must
// stay first, since AcceptBinary changes options_[0]; the row with -1 ends the table.
TelnetCaller::TelnetCaller(uint16_t port, Binary binary)
    : options_{
          {TELNET_TELOPT_BINARY, TELNET_WONT, TELNET_DONT},
          {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
          {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
          {-1, 0, 0},
      } {
    if (binary == Binary::Accepted) AcceptBinary();
    // Close-on-exec keeps the socket out of the programs RunProgram starts; a copy there would
    // hold the connection open after HangUp.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    telnet_ = telnet_init(options_, &TelnetCaller::OnEvent, 0, this);
    // A program that ends early must not take the test with it.
    signal(SIGPIPE, SIG_IGN);
}

TelnetCaller::~TelnetCaller() {
    HangUp();
    if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetCaller::HangUp() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void TelnetCaller::AcceptBinary() {
    options_[0].us = TELNET_WILL;
    options_[0].him = TELNET_DO;
}

void TelnetCaller::OnEvent(telnet_t*, telnet_event_t* event, void* selfPointer) {
    auto& self = *static_cast<TelnetCaller*>(selfPointer);
    switch (event->type) {
        case TELNET_EV_DATA: {
            std::string& to = self.sink_ != nullptr ? *self.sink_ : self.received_;
            to.append(event->data.buffer, event->data.size);
            break;
        }
        case TELNET_EV_SEND: self.WriteAll(event->data.buffer, event->data.size); break;
        // DO and DONT speak of what this side sends, WILL and WONT of what the host sends, so the
        // two directions are tracked apart.
        case TELNET_EV_DO:
            if (event->neg.telopt == TELNET_TELOPT_BINARY) self.binaryLocal_ = true;
            break;
        case TELNET_EV_DONT:
            if (event->neg.telopt == TELNET_TELOPT_BINARY) self.binaryLocal_ = false;
            break;
        case TELNET_EV_WILL:
            if (event->neg.telopt == TELNET_TELOPT_BINARY) self.binaryRemote_ = true;
            break;
        case TELNET_EV_WONT:
            if (event->neg.telopt == TELNET_TELOPT_BINARY) self.binaryRemote_ = false;
            break;
        default: break;
    }
    // Stays true once set, so a test can still see a binary phase that began and ended within one
    // Pump.
    self.wasBinary_ = self.wasBinary_ || self.BinaryBothWays();
}

void TelnetCaller::WriteAll(const char* data, size_t size) {
    while (fd_ >= 0 && size > 0) {
        ssize_t n = send(fd_, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 1000);
            continue;
        }
        if (n <= 0) {
            HangUp();
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

bool TelnetCaller::Pump(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A timeout returns true as well: the result says that the connection still stands, not that
    // something came.
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[65536];
    ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        HangUp();
        return false;
    }
    if (n > 0) telnet_recv(telnet_, buffer, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> TelnetCaller::Expect(std::string_view text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looks before it reads, so text already here is found even on a closed connection. With
        // "abName: x" received, Expect("Name: ") returns "abName: " and leaves "x" for the next
        // call.
        size_t at = received_.find(text);
        if (at != std::string::npos) {
            std::string seen = received_.substr(0, at + text.size());
            received_.erase(0, at + text.size());
            return seen;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Waits in slices of at most 100 ms. A closed connection ends the wait early, and what was
        // received stays in place.
        if (left.count() <= 0 || !Pump(std::min(left, std::chrono::milliseconds(100)))) {
            if (left.count() > 0 && fd_ < 0) return std::nullopt;
            if (left.count() <= 0) return std::nullopt;
        }
    }
}

void TelnetCaller::Send(std::string_view text) {
    if (fd_ >= 0) telnet_send(telnet_, text.data(), text.size());
}

bool TelnetCaller::LogOn(const std::string& name, const std::string& password) {
    if (!Expect("Name: ")) return false;
    Send(name + "\r");
    if (!Expect("Password: ")) return false;
    Send(password + "\r");
    return Expect("Choice: ").has_value();
}

int TelnetCaller::RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder, Stop stop,
                             uint64_t stopAfterBytes) {
    int toChild[2], fromChild[2];
    // The dup2 copies on standard input and output lose the close-on-exec flag, so of these pipes
    // the program keeps just those two ends.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // This side must drop the program's ends, or reading fromChild would not reach its end after
    // the program has gone.
    close(toChild[0]);
    close(fromChild[1]);
    if (spawned != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return -1;
    }
    // A blocking write could stall here while the program is itself stalled on a full output pipe;
    // non-blocking, write takes what fits.
    SetNonBlocking(toChild[1]);
    // What arrived after the last expected text is already the protocol's.
    std::string input = std::move(received_);
    received_.clear();
    sink_ = &input;
    uint64_t moved = 0;
    bool childOutputOpen = true;
    int status = -1;
    bool exited = false;
    // Runs on after the exit until the pipe is drained, so the program's last bytes still reach
    // the host.
    while (!exited || childOutputOpen) {
        // moved counts both directions without telnet's escapes. Setting stop to Never makes this
        // happen once; the loop then goes on to collect the killed program, whose status is -1.
        if (stop != Stop::Never && moved >= stopAfterBytes) {
            kill(pid, SIGKILL);
            if (stop == Stop::HangUp) HangUp();
            stop = Stop::Never;
        }
        pollfd fds[3];
        nfds_t count = 0;
        int socketAt = -1, outAt = -1, inAt = -1;
        if (fd_ >= 0) {
            socketAt = static_cast<int>(count);
            fds[count++] = {fd_, POLLIN, 0};
        }
        if (childOutputOpen) {
            outAt = static_cast<int>(count);
            fds[count++] = {fromChild[0], POLLIN, 0};
        }
        // Polled only with something to write: a pipe with room is ready at once and would turn
        // the loop into a spin.
        if (!input.empty() && toChild[1] >= 0) {
            inAt = static_cast<int>(count);
            fds[count++] = {toChild[1], POLLOUT, 0};
        }
        // The 50 ms limit lets waitpid below be reached even when nothing moves.
        poll(fds, count, 50);
        if (socketAt >= 0 && fds[socketAt].revents != 0) {
            size_t before = input.size();
            Pump(std::chrono::milliseconds(0));
            moved += input.size() - before;
        }
        if (outAt >= 0 && fds[outAt].revents != 0) {
            char buffer[65536];
            ssize_t n = read(fromChild[0], buffer, sizeof buffer);
            if (n > 0) {
                moved += static_cast<uint64_t>(n);
                // telnet_send doubles each 0xFF byte, so file data is not taken for telnet
                // commands.
                if (fd_ >= 0) telnet_send(telnet_, buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                childOutputOpen = false;
            }
        }
        if (inAt >= 0 && fds[inAt].revents != 0) {
            ssize_t n = write(toChild[1], input.data(), input.size());
            if (n > 0) input.erase(0, static_cast<size_t>(n));
            if (n < 0 && errno == EPIPE) input.clear();
        }
        if (!exited) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                exited = true;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
        }
    }
    // input is local to this call, so sink_ must not outlast it.
    sink_ = nullptr;
    // What the program left unread came after its end: the host's text.
    received_ = std::move(input);
    close(toChild[1]);
    close(fromChild[0]);
    return status;
}

}  // namespace kesto::testing
