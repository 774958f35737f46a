// Accepts SSH callers and gives each authenticated one a free line.
//
// Everything runs on the scheduler's thread from the I/O hook, with the
// sockets non-blocking: the key exchange and the authentication advance a
// step whenever their socket has data. Password hashes are checked on a
// worker thread. Until a caller has logged on and asked for a shell, the
// connection holds only a pending slot: their number is bounded, in all and
// per address, and each has a deadline. Only one interactive session per
// connection is served; exec, subsystems, forwarding, agent and X11 are
// refused.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>

#include "platform/host/host.h"
#include "platform/term/charset.h"
#include "platform/term/telnet_session.h"
#include "platform/term/terminal.h"

struct ssh_bind_struct;
struct ssh_session_struct;
struct ssh_channel_struct;
struct ssh_message_struct;

namespace kesto::host {

class UserlogStore;

// One SSH caller's session channel as a line's terminal. Output is queued
// and handed to the channel as the client's window and the socket allow, so
// a client that stops reading makes only its own line wait.
class SshConnection : public term::Terminal {
public:
    SshConnection(ssh_session_struct* session, ssh_channel_struct* channel, term::CharsetSetting charset,
                  std::optional<std::string> terminalType, term::WindowSize size, size_t maxQueuedBytes);
    ~SshConnection() override;
    SshConnection(const SshConnection&) = delete;
    SshConnection& operator=(const SshConnection&) = delete;

    int Fd() const;
    bool Send(std::span<const uint8_t> bytes) override;
    bool Backlogged() const override { return queue_.size() >= maxQueued_; }
    bool Closed() const override { return closed_; }
    bool WantsWrite() const;
    void Close();

    // Moves queued output on and takes the caller's keys (in CP437); handles
    // the session's requests (window changes) on the way.
    std::vector<uint8_t> Pump();

    const std::optional<std::string>& TerminalType() const { return terminalType_; }
    term::WindowSize KnownWindowSize() const { return size_; }
    term::Charset CharsetInUse() const { return charset_.Which(); }

private:
    // Moves queued output on; false when the session failed.
    bool Flush();
    void HandleMessages();

    ssh_session_struct* session_;
    ssh_channel_struct* channel_;
    term::LineCharset charset_;
    std::optional<std::string> terminalType_;
    term::WindowSize size_;
    size_t maxQueued_;
    std::vector<uint8_t> queue_;
    std::vector<uint8_t> scratch_;
    bool socketFull_ = false;  // the library holds output the socket did not take
    bool closed_ = false;
};

// The failed-logon rule shared with the other kinds of line.
struct LogonChecks {
    using Ticks = uint64_t;
    // Ticks before a password of name from address may be checked;
    // nothing: locked out.
    std::function<std::optional<Ticks>(std::string_view name, std::string_view address)> before;
    std::function<void(std::string_view name, std::string_view address, bool good)> after;
};

struct SshServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 2222;  // 0: any free port (tests)
    int firstLine = 1;
    int lastLine = 16;
    term::CharsetSetting charset = term::CharsetSetting::Auto;
    size_t maxQueuedBytes = 64 * 1024;
    std::filesystem::path hostKeyFile;
    std::filesystem::path authorizedKeysFile;
    // Checked for names the userlog does not know, so they cost the same
    // time as known ones.
    std::string standInHash;
    size_t pendingLimit = 16;
    size_t pendingPerAddress = 3;
    Scheduler::Ticks pendingTimeoutTicks = 3000;
    int passwordTries = 3;
    LogonChecks checks;
};

class SshServer {
public:
    using LineProgram = std::function<void(LineServices&, SshConnection&, uint32_t record)>;

    SshServer(Host& host, UserlogStore& userlog, SshServerOptions options, LineProgram program);
    ~SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    // Opens the listening socket with the host key; an error message, empty
    // when done.
    std::string Listen();
    uint16_t Port() const { return port_; }

    void AddPollFds(std::vector<pollfd>& fds) const;
    void HandlePoll(const std::vector<pollfd>& fds);

private:
    struct Pending;
    void Accept();
    size_t PendingFrom(const std::string& address) const;
    // Advances a pending connection; false when it is finished with (handed
    // to a line, or closed).
    bool Step(Pending& pending);
    bool HandleAuth(Pending& pending, ssh_message_struct* message);
    bool FinishPasswordCheck(Pending& pending);
    void StartCall(Pending& pending);
    void Service(int line, SshConnection& connection);

    Host& host_;
    UserlogStore& userlog_;
    SshServerOptions options_;
    LineProgram program_;
    ssh_bind_struct* bind_ = nullptr;
    int listenFd_ = -1;
    int wakeFd_ = -1;  // a worker's password check is done
    uint16_t port_ = 0;
    std::vector<std::unique_ptr<Pending>> pending_;
    std::map<int, std::unique_ptr<SshConnection>> connections_;  // by line
};

}  // namespace kesto::host
