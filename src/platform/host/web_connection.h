// One browser's socket: first an HTTP request (a file of the page, or the
// WebSocket upgrade), then, once upgraded, a line's terminal. Binary
// messages carry the line's bytes both ways in UTF-8; a text message
// "size COLUMNS ROWS" tells the window size. Output is queued in the
// WebSocket library and is bounded, so a browser that stops reading makes its
// own line wait (and drop after the output time-out), never the host.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/host/web_request.h"
#include "platform/term/charset.h"
#include "platform/term/key_translation.h"
#include "platform/term/screen_clear.h"
#include "platform/term/terminal.h"
#include "platform/term/text_encoder.h"

struct wslay_event_context;
struct wslay_event_on_msg_recv_arg;

namespace kesto::host {

// A received message is at most this long; a longer one ends the connection.
inline constexpr size_t kMaxWebMessageBytes = 64 * 1024;
// Messages the library may hold for a browser that does not read. The line
// waits at half of them, as at its byte limit; the other half is room for
// control replies (pongs, the close), and a flood beyond ends the connection.
inline constexpr size_t kMaxQueuedWebMessages = 256;
// Browsers send no pings of their own; a client that sends more than this
// between two messages is flooding the host with pongs to make.
inline constexpr size_t kMaxPingsBetweenMessages = 100;

class WebConnection : public term::Terminal {
public:
    enum class Phase { Request, Response, WebSocket, Closed };

    // Takes ownership of the connected socket.
    WebConnection(int fd, std::string peer, size_t maxQueuedBytes);
    ~WebConnection() override;
    WebConnection(const WebConnection&) = delete;
    WebConnection& operator=(const WebConnection&) = delete;

    int Fd() const { return fd_; }
    Phase GetPhase() const { return phase_; }
    const std::string& Peer() const { return peer_; }

    // Request phase: reads what the socket has and returns the parsed head
    // once it is complete (Incomplete before; Bad or TooLarge end the call).
    RequestParse ReadRequest();
    // Answers the request with a whole response and closes after it is sent.
    void Respond(std::string response);
    // Answers with the handshake (the Sec-WebSocket-Accept value given) and
    // becomes a WebSocket.
    void Upgrade(std::string_view acceptKey);

    // WebSocket phase: reads what arrived and returns the caller's keys
    // (CP437), at most room of them. A message's keys beyond the room wait
    // here, and nothing more is read until they are taken.
    std::vector<uint8_t> ReadAvailable(size_t room);
    bool WantsRead() const { return phase_ == Phase::WebSocket && keys_.empty(); }
    bool HasKeysWaiting() const { return !keys_.empty(); }
    // The caller's keys taken so far (a flood before logon is hung up).
    size_t DataBytesReceived() const { return dataBytes_; }
    bool WantsWrite() const;

    // Output is collected and goes as one message at Flush, or once enough
    // has built up.
    bool Send(std::span<const uint8_t> bytes) override;
    std::optional<bool> SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) override;
    void Flush() override;
    bool Backlogged() const override;
    bool Closed() const override { return phase_ == Phase::Closed; }
    void Close();

    // The latest window size the page told, and whether it changed since the
    // last call to TakeResized.
    std::optional<WebWindowSize> KnownWindowSize() const { return size_; }
    std::optional<term::ScreenSize> KnownScreenSize() const override;
    bool TakeResized();

private:
    static ssize_t RecvCallback(wslay_event_context* ctx, uint8_t* buf, size_t len, int flags, void* self);
    static ssize_t SendCallback(wslay_event_context* ctx, const uint8_t* data, size_t len, int flags, void* self);
    static void MessageCallback(wslay_event_context* ctx, const wslay_event_on_msg_recv_arg* message, void* self);
    void CheckEnded();
    term::TextEncoding Encoding() const {
        return {.charset = charset_.Which(), .clear = term::ScreenClearFor(charset_.Which())};
    }
    // After output was collected: sends it once enough has built up.
    bool Added();

    int fd_;
    std::string peer_;
    size_t maxQueued_;
    Phase phase_ = Phase::Request;
    std::string in_;   // request bytes, then what followed the head
    std::string out_;  // the HTTP response not yet written
    wslay_event_context* ws_ = nullptr;
    // The page is xterm: UTF-8, its key sequences as PC keys, the ANSI clear.
    term::LineCharset charset_{term::Charset::Utf8};
    std::vector<uint8_t> received_;
    std::vector<uint8_t> keys_;  // received, not yet delivered
    ByteBuffer output_;          // collected, not yet a message
    size_t dataBytes_ = 0;
    bool closing_ = false;
    size_t pingsSinceMessage_ = 0;
    std::optional<WebWindowSize> size_;
    bool resized_ = false;
};

}  // namespace kesto::host
