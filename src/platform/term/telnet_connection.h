// One telnet caller's socket as a line's terminal. Output is queued and written
// when the socket takes it; the queue is bounded, so a client that stops
// reading makes its own line wait (and drop after a time-out), never the host.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/term/charset.h"
#include "platform/term/key_translation.h"
#include "platform/term/telnet_session.h"
#include "platform/term/terminal.h"
#include "platform/term/text_encoder.h"

namespace kesto::term {

class TelnetConnection : public Terminal {
public:
    // Takes ownership of the connected socket.
    TelnetConnection(int fd, CharsetSetting charset, size_t maxQueuedBytes);
    ~TelnetConnection() override;
    TelnetConnection(const TelnetConnection&) = delete;
    TelnetConnection& operator=(const TelnetConnection&) = delete;

    int Fd() const { return fd_; }
    bool Send(std::span<const uint8_t> bytes) override;
    std::optional<bool> SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) override;

    // Reads what the socket has; returns the caller's data bytes (in CP437).
    // Sets Closed() at end of stream, on an error or on a protocol hang-up.
    // At most maxBytes are read (the line's type-ahead room).
    std::vector<uint8_t> ReadAvailable(size_t maxBytes = 4096);
    // Bytes the caller has sent so far: all of them, and the data among them.
    uint64_t BytesReceived() const { return bytesReceived_; }
    uint64_t DataBytesReceived() const { return dataBytesReceived_; }
    // Writes as much queued output as the socket takes now. Send only queues
    // (up to kTerminalFlushBytes), so a listing goes out in large pieces.
    void Flush() override;
    bool WantsWrite() const { return Queued() != 0; }
    bool Backlogged() const override { return Queued() >= maxQueued_; }
    size_t Queued() const { return queue_.size() - sent_; }
    bool Closed() const override { return closed_; }
    void Close();
    bool CarriesBinary() const override { return true; }
    // Binary: bytes pass untranslated both ways and binary mode is
    // negotiated for the transfer; Text: the line's own translation again.
    bool SetDataMode(DataMode mode) override;

    // The character set is chosen once the terminal type is known (or the
    // caller is deemed not to tell).
    void SettleCharset();
    // How text goes out now: the settled character set, telnet's escapes.
    TextEncoding TextEncodingNow();
    // After output was queued: sends it once enough has built up.
    bool Added();
    bool CharsetSettled() const { return charset_.has_value(); }
    bool TerminalTypeSettled() const { return session_.TerminalTypeSettled(); }
    std::optional<WindowSize> KnownWindowSize() const { return session_.KnownWindowSize(); }
    std::optional<ScreenSize> KnownScreenSize() const override;
    // Whether the window size changed since the last call.
    bool TakeResized();
    const std::optional<std::string>& TerminalType() const { return session_.KnownTerminalType(); }

private:
    int fd_;
    CharsetSetting setting_;
    size_t maxQueued_;
    TelnetSession session_;
    std::optional<LineCharset> charset_;
    // Chosen with the character set, by the same rule.
    KeyTranslation keys_ = KeyTranslation::None;
    ScreenClear clear_ = ScreenClear::FormFeed;
    ByteBuffer queue_;
    std::vector<uint8_t> scratch_;
    size_t sent_ = 0;          // bytes at the front of queue_ already written
    bool socketFull_ = false;  // the last write was refused; wait for POLLOUT
    uint64_t bytesReceived_ = 0;
    uint64_t dataBytesReceived_ = 0;
    std::optional<WindowSize> sizeTaken_;  // as TakeResized last saw it
    bool closed_ = false;
    DataMode mode_ = DataMode::Text;
};

}  // namespace kesto::term
