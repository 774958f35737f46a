/*
 * Accepts SSH calls, logs the callers on and connects them to free host lines. A call starts as a
 * Pending, made by Accept; Step moves it through key exchange, logon, channel and terminal
 * requests until a shell is asked for, and StartCall then hands its session to an SshConnection
 * and starts the line's program. The work goes in rounds: AddPollFds collects descriptors, and
 * after the poll HandlePoll serves connections, steps the pending calls and accepts new ones.
 * Password checks run on detached threads, which report through a shared atomic and an event
 * descriptor. Listen has to come first, since it makes these descriptors.
 */
#include "platform/host/ssh_server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// The message interface lets a reply wait for a password check done on a
// worker thread; the library marks parts of it deprecated in favour of
// callbacks, which must answer at once.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libssh/libssh.h>
#include <libssh/server.h>

#include "platform/host/aside_jobs.h"
#include "platform/host/connection_service.h"
#include "platform/host/line_services.h"
#include "platform/host/listen_socket.h"
#include "platform/host/password_hash.h"
#include "platform/host/ssh_keys.h"
#include "platform/host/userlog_store.h"

namespace kesto::host {

namespace {

constexpr char kAllLinesBusy[] = "All lines are busy; please call again later.\r\n";
// At most this much goes to the library at a time, so its own buffer holds
// no more than one piece while the socket is full.
constexpr size_t kWritePiece = 16 * 1024;
// Counted per connection over all kinds of logon request, not only passwords; the 21st ends the
// connection.
constexpr int kMaxAuthRequests = 20;

// Consumes the message: it must not be used after this call.
void ReplyDefault(ssh_message message) {
    ssh_message_reply_default(message);
    ssh_message_free(message);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// ---- SshConnection

SshConnection::SshConnection(ssh_session session, ssh_channel channel, term::CharsetSetting charset,
                             std::optional<std::string> terminalType, term::WindowSize size, size_t maxQueuedBytes)
    : session_(session),
      channel_(channel),
      charset_(
          term::ChooseCharset(charset, terminalType ? std::optional<std::string_view>(*terminalType) : std::nullopt)),
      keys_(term::KeyTranslationFor(charset_.Which())),
      clear_(term::ScreenClearFor(charset_.Which())),
      terminalType_(std::move(terminalType)),
      size_(size),
      maxQueued_(maxQueuedBytes) {}

// Close comes first because it still needs the session for the last output and the disconnect.
SshConnection::~SshConnection() {
    Close();
    ssh_free(session_);
}

int SshConnection::Fd() const { return closed_ ? -1 : ssh_get_fd(session_); }

// May be called again at no cost. It uses MoveOutput rather than Flush, because Flush calls Close
// on an error and would come back here before closed_ is set.
void SshConnection::Close() {
    if (closed_) return;
    // Best effort: what the socket takes now (a last "Goodbye."), nothing
    // waited for.
    MoveOutput();
    // Set only after the last output, since MoveOutput does nothing on a closed connection.
    closed_ = true;
    ssh_channel_send_eof(channel_);
    ssh_channel_close(channel_);
    ssh_disconnect(session_);
}

// True as well when queue_ is empty but the library still holds bytes the socket did not take.
bool SshConnection::WantsWrite() const { return !closed_ && (!queue_.empty() || socketFull_); }

bool SshConnection::Send(std::span<const uint8_t> bytes) {
    if (closed_) return false;
    term::AppendEncodedText(bytes, Encoding(), queue_);
    return Added();
}

std::optional<bool> SshConnection::SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) {
    if (closed_) return false;
    if (!term::AppendPrintedText(text, limit, lineFeeds, Encoding(), queue_)) return std::nullopt;
    return Added();
}

// Small pieces gather in queue_ until there are kTerminalFlushBytes of them, which saves packets;
// less than that waits for the next Flush, Pump or Close. While the socket is full no attempt is
// made here. The result is false if the flush found the connection broken.
bool SshConnection::Added() {
    if (queue_.size() >= term::kTerminalFlushBytes && !socketFull_) Flush();
    return !closed_;
}

void SshConnection::Flush() {
    if (!MoveOutput()) Close();
}

// Moves queued bytes to the socket without waiting and returns false only on a library error; a
// full socket or a shut window is no error. It leaves closing to the caller. With 40 KiB queued
// and a wide window it writes pieces of 16, 16 and 8 KiB, and a fourth pass flushes the last one
// before the loop ends.
bool SshConnection::MoveOutput() {
    size_t done = 0;
    bool ok = true;
    while (!closed_) {
        // The library's own buffer goes to the socket first; a piece more
        // only once it is empty.
        int flushed = ssh_blocking_flush(session_, 0);
        if (flushed == SSH_ERROR) {
            ok = false;
            break;
        }
        socketFull_ = flushed != SSH_OK;
        // The end of the queue is tested after the flush, so the final piece is also pushed
        // towards the socket.
        if (socketFull_ || done == queue_.size()) break;
        size_t piece = std::min({queue_.size() - done, kWritePiece, size_t{ssh_channel_window_size(channel_)}});
        if (piece == 0) break;  // the client's window is shut; it opens it again as it reads
        int written = ssh_channel_write(channel_, queue_.data() + done, static_cast<uint32_t>(piece));
        if (written < 0) {
            ok = false;
            break;
        }
        if (written == 0) break;
        done += static_cast<size_t>(written);
    }
    // Drops just what the channel accepted, even after an error; the rest keeps its order for the
    // next call.
    queue_.DropFront(done);
    return ok;
}

void SshConnection::HandleMessages() {
    while (ssh_message message = ssh_message_get(session_)) {
        if (ssh_message_type(message) == SSH_REQUEST_CHANNEL &&
            ssh_message_subtype(message) == SSH_CHANNEL_REQUEST_WINDOW_CHANGE) {
            const term::WindowSize size{static_cast<uint16_t>(ssh_message_channel_request_pty_width(message)),
                                        static_cast<uint16_t>(ssh_message_channel_request_pty_height(message))};
            // Stays set across several messages until it is taken, so a change is not lost when a
            // later message repeats the same size.
            resized_ = resized_ || !(size == size_);
            size_ = size;
            ssh_message_free(message);
            continue;
        }
        // A second channel, exec, forwarding, agent, X11: refused.
        ReplyDefault(message);
    }
}

// One round of traffic for a connected line: sends what is queued, answers requests, then reads at
// most maxBytes raw bytes and returns them as translated keys. Keys read before the other side
// closed are still returned, so the caller should deliver them before it looks at Closed().
std::vector<uint8_t> SshConnection::Pump(size_t maxBytes) {
    std::vector<uint8_t> keys;
    Flush();
    if (closed_) return keys;
    HandleMessages();
    uint8_t buffer[4096];
    std::vector<uint8_t> data;
    for (;;) {
        // With maxBytes 5000 the reads ask for up to 4096, then 904, then nothing. A room of zero
        // skips the read but still reaches the test for a closed channel below.
        const size_t room = std::min(maxBytes - data.size(), sizeof buffer);
        int n = room == 0 ? 0 : ssh_channel_read_nonblocking(channel_, buffer, static_cast<uint32_t>(room), 0);
        if (n > 0) {
            data.insert(data.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 || ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_) ||
            (ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0) {
            Close();
        }
        break;
    }
    received_.clear();
    charset_.FromTerminal(data, received_);
    term::TranslateKeys(keys_, received_, keys);
    // Reading also takes in the client's window adjustments, so output that was stuck before may
    // move now. After a Close this does nothing.
    Flush();
    return keys;
}

std::optional<term::ScreenSize> SshConnection::KnownScreenSize() const {
    return term::ScreenSize{size_.columns, size_.rows};
}

// ---- SshServer

struct SshServer::Pending {
    ssh_session session = nullptr;
    std::string address;
    // Runs from Accept to the shell request and is not extended by a successful logon or by a
    // back-off.
    Scheduler::Ticks deadline = 0;
    bool keysExchanged = false;
    int passwordTries = 0;
    int authRequests = 0;
    // A password being checked on a worker: the auth message waits for it.
    ssh_message waiting = nullptr;
    // Shared with the worker, which may finish after this Pending is gone.
    std::shared_ptr<std::atomic<int>> check;  // 0 busy, 1 good, 2 wrong
    std::string checkName;
    std::optional<uint32_t> checkRecord;
    Scheduler::Ticks checkNotBefore = 0;  // the back-off
    std::optional<uint32_t> record;       // logged on as
    ssh_channel channel = nullptr;
    std::optional<std::string> terminalType;
    term::WindowSize size;
    bool shell = false;

    // Closes whatever was not handed on. StartCall clears session when a connection takes it over,
    // so only calls that failed or found no line are disconnected here. The waiting message is
    // freed before its session.
    ~Pending() {
        if (waiting != nullptr) ssh_message_free(waiting);
        if (session != nullptr) {
            ssh_disconnect(session);
            ssh_free(session);
        }
    }
};

SshServer::WakeFd::WakeFd() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// Runs when the last holder lets go, which may be a worker thread that outlives the server.
SshServer::WakeFd::~WakeFd() {
    if (fd >= 0) close(fd);
}

SshServer::SshServer(Host& host, UserlogStore& userlog, LogonGuard& guard, SshServerOptions options,
                     LineProgram program)
    : host_(host), userlog_(userlog), guard_(guard), options_(std::move(options)), program_(std::move(program)) {}

// Sessions go before the bind object they were accepted through.
SshServer::~SshServer() {
    pending_.clear();
    connections_.clear();
    if (bind_ != nullptr) ssh_bind_free(bind_);
    if (listenFd_ >= 0) close(listenFd_);
}

// Returns an error text, or whatever error OpenListenSocket reports. What was made before a
// failure is left for the destructor to release.
std::string SshServer::Listen() {
    bind_ = ssh_bind_new();
    if (bind_ == nullptr) return "cannot start SSH";
    if (ssh_bind_options_set(bind_, SSH_BIND_OPTIONS_HOSTKEY, options_.hostKeyFile.c_str()) != SSH_OK) {
        return "cannot use the SSH host key " + options_.hostKeyFile.string();
    }
    wake_ = std::make_shared<WakeFd>();
    if (wake_->fd < 0) return std::string("cannot make an event descriptor: ") + std::strerror(errno);
    ListenSocket socket = OpenListenSocket(options_.address, options_.port);
    listenFd_ = socket.fd;
    port_ = socket.port;
    return socket.error;
}

size_t SshServer::PendingFrom(const std::string& address) const {
    return static_cast<size_t>(
        std::count_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p->address == address; }));
}

// Takes calls until AcceptCall has no more to give. Both limits are checked before a session is
// made, so a refused call costs little: with a limit of 3 per address, a fourth call is closed
// while three from there are still pending.
void SshServer::Accept() {
    for (;;) {
        AcceptedCall call = AcceptCall(listenFd_);
        const int fd = call.fd;
        if (fd < 0) return;
        const std::string& address = call.address;
        if (pending_.size() >= options_.pendingLimit || PendingFrom(address) >= options_.pendingPerAddress) {
            refusals_.Note(host_, "ssh call from " + address + " refused: too many not yet logged on");
            close(fd);
            continue;
        }
        auto pending = std::make_unique<Pending>();
        pending->session = ssh_new();
        pending->address = address;
        pending->deadline = host_.GetScheduler().Now() + options_.pendingTimeoutTicks;
        if (pending->session == nullptr || ssh_bind_accept_fd(bind_, pending->session, fd) != SSH_OK) {
            host_.Log().Host("ssh: cannot take a connection from " + address);
            close(fd);
            continue;
        }
        // Lets key exchange return SSH_AGAIN instead of holding up the other calls that share this
        // thread.
        ssh_set_blocking(pending->session, 0);
        ssh_set_auth_methods(pending->session, SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_PUBLICKEY);
        pending_.push_back(std::move(pending));
    }
}

// True when no check is open, or when this call has just answered it, so that Step may read on;
// false while the worker is busy or the back-off runs. A wrong password also gives true, because
// the client may try again.
bool SshServer::FinishPasswordCheck(Pending& pending) {
    if (pending.check == nullptr) return true;
    // Tested before the verdict, so a quick worker does not shorten the back-off: a check begun at
    // tick 1000 with a wait of 300 is answered at 1300 or later, though the worker was done at
    // 1020.
    if (host_.GetScheduler().Now() < pending.checkNotBefore) return false;
    const int verdict = pending.check->load();
    if (verdict == 0) return false;
    const bool good = verdict == 1;
    pending.check.reset();
    if (good) {
        guard_.Succeeded(pending.checkName);
        pending.record = pending.checkRecord;
        // The zero means the logon is complete, not partial.
        ssh_message_auth_reply_success(pending.waiting, 0);
    } else {
        guard_.Failed(pending.checkName, pending.address, host_.GetScheduler().Now());
        host_.Log().Host("ssh: failed logon as \"" + pending.checkName + "\" from " + pending.address);
        ssh_message_reply_default(pending.waiting);
    }
    ssh_message_free(pending.waiting);
    pending.waiting = nullptr;
    return true;
}

// Handles one authentication request; false when the connection is to go.
bool SshServer::HandleAuth(Pending& pending, ssh_message message) {
    const char* user = ssh_message_auth_user(message);
    const std::string name = user != nullptr ? user : "";
    const std::optional<uint32_t> record = userlog_.FindByName(name);
    // Already logged on: a further request is refused and leaves the record as it is.
    if (pending.record) {
        ReplyDefault(message);
        return true;
    }
    // Keys offered one after another are checked cheaply, but not without end.
    if (++pending.authRequests > kMaxAuthRequests) {
        ssh_message_free(message);
        host_.Log().Host("ssh: too many logon requests from " + pending.address);
        return false;
    }
    if (ssh_message_subtype(message) == SSH_AUTH_METHOD_PASSWORD) {
        // Counted up before the comparison, so with passwordTries at 3 the fourth password ends
        // the connection unchecked.
        if (++pending.passwordTries > options_.passwordTries) {
            ssh_message_free(message);
            host_.Log().Host("ssh: too many tries from " + pending.address);
            return false;
        }
        // Repeated failures of this name or from this address wait before
        // the check, longer each time, and at last are refused for a while.
        LogonGuard::Verdict verdict = guard_.Check(name, pending.address, host_.GetScheduler().Now());
        if (verdict.lockedOut) {
            host_.Log().Host("ssh: logon as \"" + name + "\" from " + pending.address +
                             " refused: locked out after repeated failures");
            ssh_message_free(message);
            return false;
        }
        // An unknown name, or a record without a password (which cannot be
        // used from outside), costs the same time as a known one.
        std::optional<std::string> hash;
        if (record) hash = userlog_.PasswordFor(*record).hash;
        const char* typed = ssh_message_auth_password(message);
        std::string password = typed != nullptr ? typed : "";
        auto check = std::make_shared<std::atomic<int>>(0);
        // The worker shares the wake-up descriptor, so a server gone in the
        // meantime leaves it nothing closed (or reused) to write to.
        std::thread([check, hash, password = std::move(password), wake = wake_] {
            // A slot is held only for the hashing, which bounds how many checks run at once; the
            // others wait here, on their own threads, not on the scheduler's.
            AsideJobs().acquire();
            check->store(VerifyPasswordOrStandIn(hash, password) ? 1 : 2);
            AsideJobs().release();
            // An event descriptor takes an 8-byte count. It is written after the verdict is
            // stored, so the round it wakes finds the answer there.
            uint64_t one = 1;
            ssize_t ignored = write(wake->fd, &one, sizeof one);
            (void)ignored;
        }).detach();
        pending.check = std::move(check);
        pending.checkName = name;
        pending.checkRecord = record;
        pending.checkNotBefore = host_.GetScheduler().Now() + verdict.waitTicks;
        // The message is kept, not freed: FinishPasswordCheck replies to it and frees it. Until
        // then Step reads no further messages, so a connection has at most one check open.
        pending.waiting = message;
        return true;
    }
    // A client usually asks first whether a key would do (state NONE) and then sends a signature
    // made with it (state VALID). Both requests come through here and both search the list; only
    // the second logs the caller on.
    if (ssh_message_subtype(message) == SSH_AUTH_METHOD_PUBLICKEY && record) {
        ssh_key offered = ssh_message_auth_pubkey(message);
        bool listed = false;
        // Read afresh for each request, so an edited file counts from the next logon on. A file
        // that cannot be opened lists no keys.
        if (auto text = ReadFile(options_.authorizedKeysFile)) {
            for (const AuthorizedKey& entry : ParseAuthorizedKeys(*text).keys) {
                // Compares records rather than spellings of the name. record is set here, so an
                // entry whose name is not in the userlog never matches.
                if (userlog_.FindByName(entry.name) != record) continue;
                ssh_key key = nullptr;
                if (ssh_pki_import_pubkey_base64(entry.base64.c_str(), ssh_key_type_from_name(entry.type.c_str()),
                                                 &key) != SSH_OK) {
                    continue;
                }
                // Compares the public parts only; zero means equal.
                listed = ssh_key_cmp(key, offered, SSH_KEY_CMP_PUBLIC) == 0;
                ssh_key_free(key);
                if (listed) break;
            }
        }
        const auto state = ssh_message_auth_publickey_state(message);
        if (listed && state == SSH_PUBLICKEY_STATE_NONE) {
            ssh_message_auth_reply_pk_ok_simple(message);
            ssh_message_free(message);
            return true;
        }
        if (listed && state == SSH_PUBLICKEY_STATE_VALID) {
            pending.record = record;
            guard_.Succeeded(name);
            ssh_message_auth_reply_success(message, 0);
            ssh_message_free(message);
            return true;
        }
    }
    // Reached by other methods, unknown names with a key, unlisted keys and bad signatures alike:
    // they get the same refusal, and the client may go on trying.
    ReplyDefault(message);
    return true;
}

// Moves one pending call as far as it can go without waiting. False means the entry is to be
// erased, which covers success too: after StartCall the session belongs to a connection, and the
// empty Pending can go.
bool SshServer::Step(Pending& pending) {
    if (host_.GetScheduler().Now() >= pending.deadline) {
        host_.Log().Host("ssh: " + pending.address + " did not log on in time");
        return false;
    }
    if (!pending.keysExchanged) {
        int rc = ssh_handle_key_exchange(pending.session);
        if (rc == SSH_AGAIN) return true;
        if (rc != SSH_OK) return false;
        pending.keysExchanged = true;
    }
    if (!FinishPasswordCheck(pending)) return true;
    while (ssh_message message = ssh_message_get(pending.session)) {
        const int type = ssh_message_type(message);
        const int subtype = ssh_message_subtype(message);
        if (type == SSH_REQUEST_AUTH) {
            if (!HandleAuth(pending, message)) return false;
            // Later messages stay with the library until the password is answered.
            if (pending.waiting != nullptr) return true;
        } else if (type == SSH_REQUEST_CHANNEL_OPEN && subtype == SSH_CHANNEL_SESSION && pending.record &&
                   pending.channel == nullptr) {
            // Opened only after logon and only once; any other channel request falls to the
            // refusal at the end.
            pending.channel = ssh_message_channel_request_open_reply_accept(message);
            ssh_message_free(message);
        } else if (type == SSH_REQUEST_CHANNEL && pending.channel != nullptr &&
                   ssh_message_channel_request_channel(message) == pending.channel &&
                   (subtype == SSH_CHANNEL_REQUEST_PTY || subtype == SSH_CHANNEL_REQUEST_WINDOW_CHANGE ||
                    subtype == SSH_CHANNEL_REQUEST_SHELL)) {
            // A shell request carries no size, so the last one given by the pty or window-change
            // request stands.
            if (subtype != SSH_CHANNEL_REQUEST_SHELL) {
                pending.size = {static_cast<uint16_t>(ssh_message_channel_request_pty_width(message)),
                                static_cast<uint16_t>(ssh_message_channel_request_pty_height(message))};
            }
            if (subtype == SSH_CHANNEL_REQUEST_PTY) {
                const char* type_name = ssh_message_channel_request_pty_term(message);
                if (type_name != nullptr && *type_name != '\0') pending.terminalType = type_name;
            }
            if (subtype == SSH_CHANNEL_REQUEST_SHELL) pending.shell = true;
            // SSH defines window-change as a request without a reply.
            if (subtype != SSH_CHANNEL_REQUEST_WINDOW_CHANGE) ssh_message_channel_request_reply_success(message);
            ssh_message_free(message);
        } else {
            ReplyDefault(message);
        }
        // Nothing after the shell request is read here; the session now has, or is about to lose,
        // its owner.
        if (pending.shell) {
            StartCall(pending);
            return false;
        }
    }
    // Looked at after the messages, so requests that arrived just before a hang-up are still
    // handled.
    return (ssh_get_status(pending.session) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0;
}

void SshServer::StartCall(Pending& pending) {
    int line = -1;
    for (int n = options_.firstLine; n <= options_.lastLine && line < 0; ++n) {
        if (connections_.count(n) == 0 && !host_.GetScheduler().IsRunning(n)) line = n;
    }
    if (line < 0) {
        ssh_channel_write(pending.channel, kAllLinesBusy, sizeof kAllLinesBusy - 1);
        ssh_blocking_flush(pending.session, 0);
        return;  // the pending slot closes the session
    }
    auto connection = std::make_unique<SshConnection>(pending.session, pending.channel, options_.charset,
                                                      pending.terminalType, pending.size, options_.maxQueuedBytes);
    // Without this, Pending's destructor would disconnect and free a session the connection is
    // using.
    pending.session = nullptr;  // the connection owns it now
    SshConnection* raw = connection.get();
    connections_[line] = std::move(connection);
    // Copied because the Pending is erased as soon as Step returns, while the program runs on. The
    // raw pointer stays good: the map holds the connection by unique_ptr, and HandlePoll erases it
    // only when the line is no longer running.
    const uint32_t record = *pending.record;
    host_.Log().Line(line, "ssh connection from " + pending.address);
    StartCallOnLine(host_, line, *raw, pending.address,
                    [this, raw, record](LineServices& services) { program_(services, *raw, record); });
}

void SshServer::AddPollFds(std::vector<pollfd>& fds) const {
    if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
    if (wake_ != nullptr) fds.push_back({wake_->fd, POLLIN, 0});
    for (const auto& pending : pending_) {
        // What a pending connection sends is small and goes at once; each
        // round moves it on anyway.
        fds.push_back({ssh_get_fd(pending->session), POLLIN, 0});
    }
    for (const auto& [line, connection] : connections_) {
        if (connection->Closed()) continue;
        short events = POLLIN;
        // Asked for only with output left over; an idle socket is nearly always writable and would
        // end every poll at once.
        if (connection->WantsWrite()) events = static_cast<short>(events | POLLOUT);
        fds.push_back({connection->Fd(), events, 0});
    }
}

// The order matters: the read is limited to the room the host has for the line, a new window size
// is announced before the keys that came with it, and the last keys are delivered before the line
// is dropped. The connection stays in the map until its program has ended.
void SshServer::Service(int line, SshConnection& connection) {
    std::vector<uint8_t> keys = connection.Pump(host_.InputRoom(line));
    if (connection.TakeResized()) host_.WindowChanged(line);
    if (!keys.empty()) host_.DeliverBytes(line, keys);
    if (connection.Closed()) {
        host_.Log().Line(line, "connection closed");
        host_.DropLine(line);
    }
}

void SshServer::HandlePoll(const std::vector<pollfd>& fds) {
    // A line whose program has ended gives its session back first.
    std::erase_if(connections_, [this](const auto& entry) {
        return entry.second->Closed() && !host_.GetScheduler().IsRunning(entry.first);
    });
    bool accept = false;
    for (const pollfd& fd : fds) {
        // Hang-ups and errors are reported in revents too, so a broken connection also reaches
        // Service.
        if (fd.revents == 0) continue;
        if (fd.fd == listenFd_) accept = true;
        if (wake_ != nullptr && fd.fd == wake_->fd) {
            uint64_t count = 0;
            // Reading sets the counter back to zero; otherwise the descriptor would stay readable
            // and each poll would return at once.
            ssize_t ignored = read(wake_->fd, &count, sizeof count);
            (void)ignored;
        }
        // Descriptors that match no open connection are passed over; pending calls are not looked
        // up here, since they all advance below.
        for (auto& [line, connection] : connections_) {
            if (!connection->Closed() && connection->Fd() == fd.fd) {
                Service(line, *connection);
                break;
            }
        }
    }
    // Pending connections are few and bounded; each advances every round,
    // which also catches their deadlines and finished password checks.
    std::erase_if(pending_, [this](const std::unique_ptr<Pending>& pending) { return !Step(*pending); });
    // Left to the end so that places freed by calls that just finished or failed already count
    // against the limits.
    if (accept) Accept();
}

}  // namespace kesto::host

#pragma GCC diagnostic pop
