#include "platform/term/telnet_session.h"

#include <utility>

#include "platform/term/telnet_protocol.h"

namespace kesto::term {
namespace {

// Longest terminal type name a client may give (RFC 1091).
constexpr size_t kTerminalTypeLongest = 40;

// The answer to AYT, on a line of its own.
constexpr uint8_t kAytAnswer[] = {'\r', '\n', '[', 'Y', 'e', 's', ']', '\r', '\n'};

}  // namespace

TelnetSession::TelnetSession() : TelnetSession(TelnetLimits{}) {}

TelnetSession::TelnetSession(TelnetLimits limits) : limits_(limits), parser_(events_, limits.parser) {
    using telnet::kBinary, telnet::kEcho, telnet::kSuppressGoAhead, telnet::kTerminalType, telnet::kWindowSize;
    for (uint8_t option : {kBinary, kEcho, kSuppressGoAhead}) options_.Accept(TelnetSide::Local, option);
    for (uint8_t option : {kBinary, kSuppressGoAhead, kWindowSize, kTerminalType}) {
        options_.Accept(TelnetSide::Remote, option);
    }
    // We echo and send no go-aheads, which puts clients in character mode.
    options_.Ask(TelnetSide::Local, kEcho, output_);
    options_.Ask(TelnetSide::Local, kSuppressGoAhead, output_);
    options_.Ask(TelnetSide::Local, kBinary, output_);
    options_.Ask(TelnetSide::Remote, kBinary, output_);
    options_.Ask(TelnetSide::Remote, kWindowSize, output_);
    options_.Ask(TelnetSide::Remote, kTerminalType, output_);
}

void TelnetSession::Receive(std::span<const uint8_t> bytes) {
    if (hangUp_) return;
    answeredAyt_ = false;
    // Once a hang-up is requested the handlers take nothing more.
    parser_.Feed(bytes);
}

// Line data as the session sends it: every byte raw, IAC doubled and, until
// binary output is agreed, a bare CR as CR NUL.
TextEncoding TelnetSession::DataEncoding() const {
    return {.charset = Charset::Cp437,
            .clear = ScreenClear::FormFeed,
            .doubleIac = true,
            .bareCrNul = !options_.Enabled(TelnetSide::Local, telnet::kBinary)};
}

void TelnetSession::SendData(std::span<const uint8_t> bytes) {
    ByteBuffer escaped;
    AppendData(bytes, escaped);
    output_.insert(output_.end(), escaped.data(), escaped.data() + escaped.size());
}

void TelnetSession::AppendData(std::span<const uint8_t> bytes, ByteBuffer& out) const {
    AppendEncodedText(bytes, DataEncoding(), out);
}

std::vector<uint8_t> TelnetSession::TakeData() { return std::exchange(data_, {}); }

std::vector<uint8_t> TelnetSession::TakeOutput() { return std::exchange(output_, {}); }

void TelnetSession::MoveOutputTo(ByteBuffer& out) {
    out.Append(output_);
    output_.clear();
}

bool TelnetSession::TerminalTypeSettled() const {
    if (terminalTypeSettled_) return true;
    return !options_.Enabled(TelnetSide::Remote, telnet::kTerminalType) &&
           !options_.Pending(TelnetSide::Remote, telnet::kTerminalType);
}

void TelnetSession::BeginBinaryData() {
    binaryAskedLocal_ = !options_.Enabled(TelnetSide::Local, telnet::kBinary);
    binaryAskedRemote_ = !options_.Enabled(TelnetSide::Remote, telnet::kBinary);
    options_.Ask(TelnetSide::Local, telnet::kBinary, output_);
    options_.Ask(TelnetSide::Remote, telnet::kBinary, output_);
    binaryData_ = true;
    afterCr_ = false;
}

void TelnetSession::EndBinaryData() {
    if (binaryAskedLocal_) options_.AskOff(TelnetSide::Local, telnet::kBinary, output_);
    if (binaryAskedRemote_) options_.AskOff(TelnetSide::Remote, telnet::kBinary, output_);
    binaryAskedLocal_ = binaryAskedRemote_ = false;
    binaryData_ = false;
    afterCr_ = false;
}

bool TelnetSession::BinaryNegotiationSettled() const {
    return !options_.Pending(TelnetSide::Local, telnet::kBinary) &&
           !options_.Pending(TelnetSide::Remote, telnet::kBinary);
}

void TelnetSession::PushData(uint8_t byte) {
    if (binaryData_) {
        // Binary data: every byte counts, except the NUL a side without
        // binary mode sends after a bare CR.
        const bool network = !options_.Enabled(TelnetSide::Remote, telnet::kBinary);
        const bool padding = network && afterCr_ && byte == 0;
        afterCr_ = network && byte == '\r';
        if (!padding) data_.push_back(byte);
        return;
    }
    // CR NUL and CR LF are the client's Return: the line gets the CR alone.
    // The CR goes out at once, so a pair split across packets costs no wait.
    if (afterCr_ && (byte == 0 || byte == '\n')) {
        afterCr_ = false;
        return;
    }
    afterCr_ = byte == '\r';
    data_.push_back(byte);
}

void TelnetSession::OnData(std::span<const uint8_t> bytes) {
    if (hangUp_) return;
    for (uint8_t byte : bytes) PushData(byte);
}

void TelnetSession::OnCommand(uint8_t command) {
    if (hangUp_) return;
    switch (command) {
        case telnet::kIp: HangUp(HangUpReason::InterruptProcess); break;
        case telnet::kAyt:
            // One answer per packet, however many questions it holds.
            if (!answeredAyt_) output_.insert(output_.end(), std::begin(kAytAnswer), std::end(kAytAnswer));
            answeredAyt_ = true;
            break;
        case telnet::kEc: PushData('\b'); break;
        default:
            // NOP, DM, BREAK, AO, EL, GA and unknown commands change nothing here.
            break;
    }
}

void TelnetSession::OnNegotiation(uint8_t verb, uint8_t option) {
    if (hangUp_) return;
    if (++negotiationsPerOption_[option] > limits_.negotiationsPerOption ||
        ++negotiationsTotal_ > limits_.negotiationsTotal) {
        HangUp(HangUpReason::OptionStorm);
        return;
    }
    const OptionChange change = options_.Receive(verb, option, output_);
    if (option != telnet::kTerminalType || verb == telnet::kDo || verb == telnet::kDont) return;
    if (change == OptionChange::Enabled && !terminalTypeSettled_) {
        const uint8_t send[] = {telnet::kIac, telnet::kSb, telnet::kTerminalType, telnet::kTerminalTypeSend,
                                telnet::kIac, telnet::kSe};
        output_.insert(output_.end(), std::begin(send), std::end(send));
    }
}

void TelnetSession::OnSubnegotiation(uint8_t option, std::span<const uint8_t> payload) {
    if (hangUp_ || !options_.Enabled(TelnetSide::Remote, option)) return;
    if (option == telnet::kWindowSize) {
        if (payload.size() != 4) return;
        windowSize_ = WindowSize{
            .columns = static_cast<uint16_t>(payload[0] << 8 | payload[1]),
            .rows = static_cast<uint16_t>(payload[2] << 8 | payload[3]),
        };
    } else if (option == telnet::kTerminalType && !terminalTypeSettled_) {
        terminalTypeSettled_ = true;
        if (payload.empty() || payload[0] != telnet::kTerminalTypeIs) return;
        // Keep only what can be a name: printable ASCII, at most 40 characters.
        std::string name;
        for (uint8_t byte : payload.subspan(1)) {
            if (byte > 0x20 && byte < 0x7F && name.size() < kTerminalTypeLongest)
                name.push_back(static_cast<char>(byte));
        }
        if (!name.empty()) terminalType_ = std::move(name);
    }
}

void TelnetSession::HangUp(HangUpReason reason) {
    if (!hangUp_) hangUp_ = reason;
}

}  // namespace kesto::term
