/*
 * Serves one browser connection without blocking: an HTTP request is read, then either answered
 * and closed or upgraded to a WebSocket driven by wslay. Incoming bytes pass through RecvCallback
 * to MessageCallback, which fills keys_ for ReadAvailable. Outgoing text gathers in output_ until
 * Flush queues it as one binary message, and wslay sends it through SendCallback. Raw HTTP bytes
 * wait in out_ and go before any frame. Errors lead to Close from many places, so code after a
 * Flush has to expect a closed connection.
 */
#include "platform/host/web_connection.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>
#include <wslay/wslay.h>

namespace kesto::host {

WebConnection::WebConnection(int fd, std::string peer, size_t maxQueuedBytes)
    : fd_(fd), peer_(std::move(peer)), maxQueued_(maxQueuedBytes) {}

WebConnection::~WebConnection() {
    // Close may still flush through ws_, so the context is freed after it.
    Close();
    if (ws_ != nullptr) wslay_event_context_free(ws_);
}

void WebConnection::Close() {
    // What the line said last (a goodbye) goes if the socket takes it now.
    if (phase_ == Phase::WebSocket && !closing_) {
        // closing_ stops the recursion: Flush can call Close itself, and that inner call skips
        // this block and closes the descriptor.
        closing_ = true;
        Flush();
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    phase_ = Phase::Closed;
}

RequestParse WebConnection::ReadRequest() {
    RequestParse parse;
    char buffer[4096];
    ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Close();
        return parse;
    }
    if (n > 0) in_.append(buffer, static_cast<size_t>(n));
    parse = ParseHttpRequest(in_);
    // Bytes behind the request head stay in in_, where RecvCallback takes them before it reads the
    // socket.
    if (parse.status == ParseStatus::Done) in_.erase(0, parse.headBytes);
    return parse;
}

void WebConnection::Respond(std::string response) {
    out_ = std::move(response);
    phase_ = Phase::Response;
    // Nothing more is read: the browser's further bytes are not asked for.
    shutdown(fd_, SHUT_RD);
    Flush();
}

void WebConnection::Upgrade(std::string_view acceptKey) {
    out_ =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        std::string(acceptKey) + "\r\n\r\n";
    static const wslay_event_callbacks callbacks = {
        &WebConnection::RecvCallback,    &WebConnection::SendCallback, nullptr, nullptr, nullptr, nullptr,
        &WebConnection::MessageCallback,
    };
    // wslay keeps this as the callbacks' user pointer, so the object must not move while ws_
    // exists. phase_ is still unchanged here, and a failed init therefore closes without a flush.
    if (wslay_event_context_server_init(&ws_, &callbacks, this) != 0) {
        Close();
        return;
    }
    wslay_event_config_set_max_recv_msg_length(ws_, kMaxWebMessageBytes);
    phase_ = Phase::WebSocket;
    Flush();
}

ssize_t WebConnection::RecvCallback(wslay_event_context* ctx, uint8_t* buf, size_t len, int, void* self) {
    auto& c = *static_cast<WebConnection*>(self);
    if (c.pingsSinceMessage_ > kMaxPingsBetweenMessages) {
        // A ping flood: nothing more is read, and the connection ends.
        wslay_event_set_error(ctx, WSLAY_ERR_CALLBACK_FAILURE);
        return -1;
    }
    if (!c.in_.empty()) {
        // With 100 bytes waiting and len 40, three calls give 40, 40 and 20, and the socket is
        // read after that, so the order is kept.
        size_t n = std::min(len, c.in_.size());
        std::copy_n(c.in_.begin(), n, buf);
        c.in_.erase(0, n);
        return static_cast<ssize_t>(n);
    }
    ssize_t n = recv(c.fd_, buf, len, MSG_DONTWAIT);
    if (n > 0) return n;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
    } else {
        // End of stream (a half-closed socket included) or an error.
        wslay_event_set_error(ctx, WSLAY_ERR_CALLBACK_FAILURE);
    }
    return -1;
}

ssize_t WebConnection::SendCallback(wslay_event_context* ctx, const uint8_t* data, size_t len, int, void* self) {
    auto& c = *static_cast<WebConnection*>(self);
    // The handshake goes before any frame.
    if (!c.out_.empty()) {
        c.Flush();
        if (!c.out_.empty()) {
            wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
            return -1;
        }
    }
    // MSG_NOSIGNAL turns a write to a vanished browser into an error return instead of a SIGPIPE
    // that could end the process.
    ssize_t n = send(c.fd_, data, len, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return n;
    wslay_event_set_error(ctx, errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? WSLAY_ERR_WOULDBLOCK
                                                                                         : WSLAY_ERR_CALLBACK_FAILURE);
    return -1;
}

void WebConnection::MessageCallback(wslay_event_context*, const wslay_event_on_msg_recv_arg* message, void* self) {
    auto& c = *static_cast<WebConnection*>(self);
    const auto& m = *message;
    if (m.opcode == WSLAY_PING) {
        ++c.pingsSinceMessage_;
        return;
    }
    c.pingsSinceMessage_ = 0;
    if (m.opcode == WSLAY_BINARY_FRAME) {
        c.received_.clear();
        c.charset_.FromTerminal({m.msg, m.msg_length}, c.received_);
        term::TranslateKeys(term::KeyTranslationFor(term::Charset::Utf8), c.received_, c.keys_);
    } else if (m.opcode == WSLAY_TEXT_FRAME) {
        auto size = ParseSizeMessage({reinterpret_cast<const char*>(m.msg), m.msg_length});
        if (size) {
            c.resized_ = !c.size_ || c.size_->columns != size->columns || c.size_->rows != size->rows;
            c.size_ = size;
        }
    }
}

std::optional<term::ScreenSize> WebConnection::KnownScreenSize() const {
    if (!size_) return std::nullopt;
    return term::ScreenSize{size_->columns, size_->rows};
}

bool WebConnection::TakeResized() {
    bool resized = resized_;
    resized_ = false;
    return resized;
}

void WebConnection::CheckEnded() {
    if (phase_ != Phase::WebSocket) return;
    // wslay wants neither direction once the closing handshake is over. The cap on queued messages
    // also ends a peer that causes replies but does not read them.
    bool ended = wslay_event_want_read(ws_) == 0 && wslay_event_want_write(ws_) == 0;
    if (ended || wslay_event_get_queued_msg_count(ws_) > kMaxQueuedWebMessages) Close();
}

std::vector<uint8_t> WebConnection::ReadAvailable(size_t room) {
    // Frames sent at once behind the request are in in_ already, so a read
    // is made even when poll had nothing new.
    if (phase_ == Phase::WebSocket && keys_.empty()) {
        // New frames are read only when earlier keys are used up, which holds back a fast sender.
        // With 10 keys and room 4, successive calls return 4, 4 and 2.
        if (wslay_event_recv(ws_) != 0) {
            Close();
        } else {
            Flush();
        }
        CheckEnded();
    }
    const size_t n = std::min(room, keys_.size());
    std::vector<uint8_t> keys(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(n));
    keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(n));
    dataBytes_ += n;
    return keys;
}

void WebConnection::Flush() {
    if (phase_ == Phase::WebSocket && !output_.empty()) {
        wslay_event_msg message{WSLAY_BINARY_FRAME, output_.data(), output_.size()};
        const bool queued = wslay_event_queue_msg(ws_, &message) == 0;
        output_.Clear();
        if (!queued) return Close();
    }
    while (fd_ >= 0 && !out_.empty()) {
        ssize_t n = send(fd_, out_.data(), out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            // Returning here also skips wslay_event_send below, so no frame overtakes the
            // handshake.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            Close();
            return;
        }
        out_.erase(0, static_cast<size_t>(n));
    }
    if (phase_ == Phase::Response && out_.empty()) Close();
    if (phase_ == Phase::WebSocket) {
        if (wslay_event_send(ws_) != 0) Close();
        CheckEnded();
    }
}

bool WebConnection::WantsWrite() const {
    if (!out_.empty() || !output_.empty()) return true;
    return phase_ == Phase::WebSocket && wslay_event_want_write(ws_) != 0;
}

bool WebConnection::Send(std::span<const uint8_t> bytes) {
    if (phase_ != Phase::WebSocket) return false;
    term::AppendEncodedText(bytes, Encoding(), output_);
    return Added();
}

// Three results: nothing when AppendPrintedText refuses the text, false when the connection is
// not, or no longer, an open WebSocket, true when the text was taken.
std::optional<bool> WebConnection::SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) {
    if (phase_ != Phase::WebSocket) return false;
    if (!term::AppendPrintedText(text, limit, lineFeeds, Encoding(), output_)) return std::nullopt;
    return Added();
}

// Small pieces stay in output_ until the threshold or another Flush, so true means accepted, not
// sent. Flush may close the connection, hence the test after it.
bool WebConnection::Added() {
    if (output_.size() >= term::kTerminalFlushBytes) Flush();
    return phase_ != Phase::Closed;
}

// Reports at half the message count beyond which CheckEnded closes, so a caller can pause in time.
// Text still in output_ is not counted.
bool WebConnection::Backlogged() const {
    return phase_ == Phase::WebSocket && (wslay_event_get_queued_msg_length(ws_) >= maxQueued_ ||
                                          wslay_event_get_queued_msg_count(ws_) >= kMaxQueuedWebMessages / 2);
}

}  // namespace kesto::host
