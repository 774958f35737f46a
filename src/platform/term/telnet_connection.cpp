/*
 * Carries a caller's bytes between the socket and the telnet session, with queue_ holding all that
 * waits to go out. Both send paths first move the session's own replies into queue_, then append
 * encoded data, so negotiation and text leave in the order they arose. ReadAvailable feeds
 * received bytes to the session, takes the data back and translates it by the mode and character
 * set. The owner must call Flush again when the socket is writable, since a refused write leaves
 * the rest queued.
 */
#include "platform/term/telnet_connection.h"

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace kesto::term {

TelnetConnection::TelnetConnection(int fd, CharsetSetting charset, size_t maxQueuedBytes)
    : fd_(fd), setting_(charset), maxQueued_(maxQueuedBytes) {
    // Whatever the session has queued at its start goes out ahead of any text.
    session_.MoveOutputTo(queue_);
    Flush();
}

TelnetConnection::~TelnetConnection() { Close(); }

void TelnetConnection::Close() {
    if (fd_ >= 0) {
        // The last words (a goodbye) go out if the socket takes them.
        if (!closed_) Flush();
        close(fd_);
        fd_ = -1;
    }
    closed_ = true;
}

void TelnetConnection::SettleCharset() {
    // The choice is made once; a terminal type learned later changes neither the character set nor
    // the key and clear rules.
    if (charset_) return;
    const auto& type = session_.KnownTerminalType();
    std::optional<std::string_view> name;
    if (type) name = *type;
    charset_.emplace(ChooseCharset(setting_, name));
    keys_ = KeyTranslationFor(charset_->Which());
    clear_ = ScreenClearFor(charset_->Which());
}

bool TelnetConnection::SetDataMode(DataMode mode) {
    if (mode == mode_) return true;
    mode_ = mode;
    if (mode == DataMode::Binary) {
        session_.BeginBinaryData();
    } else {
        session_.EndBinaryData();
    }
    // Text queued earlier is already encoded and stays ahead of these bytes, so the switch does
    // not alter it.
    session_.MoveOutputTo(queue_);
    Flush();
    return true;
}

std::optional<ScreenSize> TelnetConnection::KnownScreenSize() const {
    auto size = session_.KnownWindowSize();
    if (!size) return std::nullopt;
    return ScreenSize{size->columns, size->rows};
}

bool TelnetConnection::TakeResized() {
    if (session_.KnownWindowSize() == sizeTaken_) return false;
    // A first report counts as a change, while a repeated 80 by 24 compares equal and returns
    // false.
    sizeTaken_ = session_.KnownWindowSize();
    return true;
}

bool TelnetConnection::Send(std::span<const uint8_t> bytes) {
    if (closed_) return false;
    // What the session queued (answers to the client's options) goes first.
    session_.MoveOutputTo(queue_);
    if (mode_ == DataMode::Binary) {
        session_.AppendData(bytes, queue_);
    } else {
        AppendEncodedText(bytes, TextEncodingNow(), queue_);
    }
    return Added();
}

std::optional<bool> TelnetConnection::SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) {
    if (closed_) return false;
    // Printed text has no meaning in binary mode, so nothing is queued and the caller gets no
    // result.
    if (mode_ == DataMode::Binary) return std::nullopt;
    session_.MoveOutputTo(queue_);
    if (!AppendPrintedText(text, limit, lineFeeds, TextEncodingNow(), queue_)) return std::nullopt;
    return Added();
}

TextEncoding TelnetConnection::TextEncodingNow() {
    // The first text sent settles the character set, even if the terminal type has not arrived by
    // then.
    SettleCharset();
    TextEncoding encoding = session_.DataEncoding();
    encoding.charset = charset_->Which();
    encoding.clear = clear_;
    return encoding;
}

bool TelnetConnection::Added() {
    // After a refused write, further sends only queue; the next outside Flush clears socketFull_
    // and tries again.
    if (Queued() >= kTerminalFlushBytes && !socketFull_) Flush();
    return !closed_;
}

std::vector<uint8_t> TelnetConnection::ReadAvailable(size_t maxBytes) {
    std::vector<uint8_t> keys;
    if (closed_ || maxBytes == 0) return keys;
    uint8_t buffer[4096];
    ssize_t n = recv(fd_, buffer, maxBytes < sizeof buffer ? maxBytes : sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Close();
        return keys;
    }
    if (n < 0) return keys;
    session_.Receive({buffer, static_cast<size_t>(n)});
    session_.MoveOutputTo(queue_);
    std::vector<uint8_t> data = session_.TakeData();
    bytesReceived_ += static_cast<uint64_t>(n);
    dataBytesReceived_ += data.size();
    if (mode_ == DataMode::Binary) {
        keys = std::move(data);
    } else if (charset_) {
        scratch_.clear();
        // Bytes become CP437 first, as the key translation works on the converted form.
        charset_->FromTerminal(data, scratch_);
        TranslateKeys(keys_, scratch_, keys);
    } else {
        keys = std::move(data);
    }
    // Data that came with the hang-up is already in keys and is still returned.
    if (session_.HangUpRequest()) Close();
    Flush();
    return keys;
}

void TelnetConnection::Flush() {
    socketFull_ = false;
    while (!closed_ && Queued() != 0) {
        ssize_t n = send(fd_, queue_.data() + sent_, Queued(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                socketFull_ = true;
                break;
            }
            if (errno == EINTR) continue;
            Close();
            return;
        }
        sent_ += static_cast<size_t>(n);
    }
    // What was written leaves the queue; moving the rest forward only once
    // it is all or mostly written keeps a slow socket from costing a copy
    // per write.
    if (sent_ == queue_.size() || sent_ >= queue_.size() / 2) {
        // With 1000 bytes queued, 400 written only moves sent_, while 500 written drops them and
        // starts again at 0.
        queue_.DropFront(sent_);
        sent_ = 0;
    }
}

}  // namespace kesto::term
