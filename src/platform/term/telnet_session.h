// One telnet connection's protocol side, without the socket: fed with the
// bytes received, it hands out the caller's data bytes, the window size and
// terminal type once the client tells them, a hang-up request, and the bytes
// to send back (negotiation answers and escaped line output).
//
// The server offers binary mode both ways, echo and suppress-go-ahead, and
// asks for the window size and the terminal type. From the client, CR NUL and
// CR LF arrive as one CR; IAC IAC is a 0xFF data byte; IAC EC arrives as a
// backspace. IP hangs up; AYT is answered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/memory/byte_buffer.h"
#include "platform/term/telnet_options.h"
#include "platform/term/telnet_parser.h"
#include "platform/term/text_encoder.h"

namespace kesto::term {

struct WindowSize {
    // 0 means the client does not know that dimension.
    uint16_t columns = 0;
    uint16_t rows = 0;
    bool operator==(const WindowSize&) const = default;
};

enum class HangUpReason : uint8_t {
    InterruptProcess,       // the client sent IAC IP
    SubnegotiationTooLong,  // a subnegotiation ran past its bound without IAC SE
    OptionStorm,            // far more option negotiation than any client needs
};

struct TelnetLimits {
    TelnetParser::Limits parser{};
    // Negotiation commands received for one option, and for all together.
    int negotiationsPerOption = 32;
    int negotiationsTotal = 1024;
};

class TelnetSession {
public:
    // The opening negotiation is queued for sending at once.
    TelnetSession();
    explicit TelnetSession(TelnetLimits limits);
    TelnetSession(const TelnetSession&) = delete;
    TelnetSession& operator=(const TelnetSession&) = delete;

    // Bytes received from the client. Ignored once a hang-up is requested.
    void Receive(std::span<const uint8_t> bytes);
    // Line output for the client: IAC is doubled, and while binary output is
    // not agreed a CR not followed by LF in the same call is sent as CR NUL
    // (a CR ending one call and an LF starting the next show as CR NUL LF,
    // which terminals render the same).
    void SendData(std::span<const uint8_t> bytes);
    // The same, added straight to the end of out, once what the session had
    // queued has been moved there (MoveOutputTo).
    void AppendData(std::span<const uint8_t> bytes, ByteBuffer& out) const;

    // Data bytes for the line received since the last call.
    std::vector<uint8_t> TakeData();
    // Bytes for the client queued since the last call.
    std::vector<uint8_t> TakeOutput();
    // The same, added to the end of out; the session keeps its buffer.
    void MoveOutputTo(ByteBuffer& out);

    // Binary data for a file transfer: binary mode is asked for both ways
    // where it is not in force, and every byte received is data (IAC IAC
    // still undoubled; CR NUL still a CR from a side that refused binary).
    // EndBinaryData returns to line input and turns off again what the
    // transfer alone asked for.
    void BeginBinaryData();
    void EndBinaryData();
    // True once neither side's binary request waits for its answer.
    bool BinaryNegotiationSettled() const;

    std::optional<WindowSize> KnownWindowSize() const { return windowSize_; }
    const std::optional<std::string>& KnownTerminalType() const { return terminalType_; }
    // True once the client has named its terminal type or declined to.
    bool TerminalTypeSettled() const;
    std::optional<HangUpReason> HangUpRequest() const { return hangUp_; }

    bool Enabled(TelnetSide side, uint8_t option) const { return options_.Enabled(side, option); }
    // How SendData and AppendData encode: bytes raw, with telnet's escapes
    // as the options now stand. A line's text output keeps the escapes and
    // sets its own character set and screen clear.
    TextEncoding DataEncoding() const;

private:
    class Events final : public TelnetParser::Handler {
    public:
        explicit Events(TelnetSession& session) : session_(session) {}
        void OnData(std::span<const uint8_t> bytes) override { session_.OnData(bytes); }
        void OnCommand(uint8_t command) override { session_.OnCommand(command); }
        void OnNegotiation(uint8_t verb, uint8_t option) override { session_.OnNegotiation(verb, option); }
        void OnSubnegotiation(uint8_t option, std::span<const uint8_t> payload) override {
            session_.OnSubnegotiation(option, payload);
        }
        void OnSubnegotiationTooLong() override { session_.HangUp(HangUpReason::SubnegotiationTooLong); }

    private:
        TelnetSession& session_;
    };

    void OnData(std::span<const uint8_t> bytes);
    void OnCommand(uint8_t command);
    void OnNegotiation(uint8_t verb, uint8_t option);
    void OnSubnegotiation(uint8_t option, std::span<const uint8_t> payload);
    void HangUp(HangUpReason reason);
    void PushData(uint8_t byte);

    TelnetLimits limits_;
    Events events_{*this};
    TelnetParser parser_;
    TelnetOptions options_;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> output_;
    bool afterCr_ = false;
    bool binaryData_ = false;
    // The sides whose binary mode the transfer asked for.
    bool binaryAskedLocal_ = false;
    bool binaryAskedRemote_ = false;
    bool answeredAyt_ = false;
    bool terminalTypeSettled_ = false;
    std::optional<WindowSize> windowSize_;
    std::optional<std::string> terminalType_;
    std::optional<HangUpReason> hangUp_;
    std::array<int, 256> negotiationsPerOption_{};
    int negotiationsTotal_ = 0;
};

}  // namespace kesto::term
