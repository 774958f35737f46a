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
#include <utility>
#include <vector>

#include <poll.h>

#include "platform/host/host.h"
#include "platform/host/logon_guard.h"
#include "platform/host/refusal_notes.h"
#include "platform/term/charset.h"
#include "platform/term/key_translation.h"
#include "platform/term/screen_clear.h"
#include "platform/term/telnet_session.h"
#include "platform/term/terminal.h"
#include "platform/term/text_encoder.h"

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
    // Output is collected and goes on at Flush, or once enough has built up.
    bool Send(std::span<const uint8_t> bytes) override;
    std::optional<bool> SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) override;
    void Flush() override;
    bool Backlogged() const override { return queue_.size() >= maxQueued_; }
    bool Closed() const override { return closed_; }
    bool WantsWrite() const;
    void Close();

    // Moves queued output on and takes up to maxBytes of the caller's keys
    // (in CP437, an xterm's key sequences as PC keys); handles the session's
    // requests (window changes) on the way. Keys not taken wait in the
    // channel, whose window then stays shut.
    std::vector<uint8_t> Pump(size_t maxBytes);

    const std::optional<std::string>& TerminalType() const { return terminalType_; }
    std::optional<term::ScreenSize> KnownScreenSize() const override;
    // Whether the window size changed since the last call.
    bool TakeResized() { return std::exchange(resized_, false); }
    term::Charset CharsetInUse() const { return charset_.Which(); }

private:
    // Moves queued output on; false when the session failed.
    bool MoveOutput();
    void HandleMessages();
    term::TextEncoding Encoding() const { return {.charset = charset_.Which(), .clear = clear_}; }
    // After output was queued: sends it once enough has built up.
    bool Added();

    ssh_session_struct* session_;
    ssh_channel_struct* channel_;
    term::LineCharset charset_;
    // Chosen with the character set, by the same rule.
    term::KeyTranslation keys_;
    term::ScreenClear clear_;
    std::optional<std::string> terminalType_;
    term::WindowSize size_;
    size_t maxQueued_;
    ByteBuffer queue_;
    std::vector<uint8_t> received_;
    bool socketFull_ = false;  // the library holds output the socket did not take
    bool resized_ = false;
    bool closed_ = false;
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
    size_t pendingLimit = 16;
    size_t pendingPerAddress = 3;
    Scheduler::Ticks pendingTimeoutTicks = 3000;
    int passwordTries = 3;
};

class SshServer {
public:
    using LineProgram = std::function<void(LineServices&, SshConnection&, uint32_t record)>;

    // guard: the failed-logon rule the telnet lines follow too.
    SshServer(Host& host, UserlogStore& userlog, LogonGuard& guard, SshServerOptions options, LineProgram program);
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
    LogonGuard& guard_;
    SshServerOptions options_;
    LineProgram program_;
    ssh_bind_struct* bind_ = nullptr;
    int listenFd_ = -1;
    // Written by a worker whose password check is done.
    struct WakeFd {
        int fd;
        WakeFd();
        ~WakeFd();
    };
    std::shared_ptr<WakeFd> wake_;
    uint16_t port_ = 0;
    RefusalNotes refusals_;
    std::vector<std::unique_ptr<Pending>> pending_;
    std::map<int, std::unique_ptr<SshConnection>> connections_;  // by line
};

}  // namespace kesto::host
