// The telnet byte stream taken apart: data, commands, option negotiation and
// subnegotiations. Fed with bytes as they arrive; keeps its state across packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kesto::term {

class TelnetParser {
public:
    class Handler {
    public:
        // A run of data bytes, with IAC IAC already turned into one 0xFF.
        virtual void OnData(std::span<const uint8_t> bytes) = 0;
        // IAC followed by a command byte other than IAC, SB, SE and the four
        // negotiation verbs (NOP, IP, AYT, EC, EL, unknown bytes ...).
        virtual void OnCommand(uint8_t command) = 0;
        // IAC WILL/WONT/DO/DONT option.
        virtual void OnNegotiation(uint8_t verb, uint8_t option) = 0;
        // A subnegotiation closed by IAC SE whose payload fit the kept bytes.
        virtual void OnSubnegotiation(uint8_t option, std::span<const uint8_t> payload) = 0;
        // A subnegotiation has run past the longest allowed without IAC SE.
        // Reported once; the rest of it is still consumed.
        virtual void OnSubnegotiationTooLong() = 0;

    protected:
        ~Handler() = default;
    };

    struct Limits {
        // Payload bytes kept for delivery; a longer subnegotiation is consumed
        // up to its IAC SE and dropped.
        size_t keptBytes = 256;
        // Bytes one subnegotiation may take before it counts as abuse.
        size_t longestBytes = size_t{1} << 20;
    };

    explicit TelnetParser(Handler& handler);
    TelnetParser(Handler& handler, Limits limits);

    void Feed(std::span<const uint8_t> bytes);

private:
    enum class State : uint8_t { Data, Iac, Option, SubOption, SubData, SubIac };

    void AfterIac(uint8_t byte);
    void InSubnegotiation(uint8_t byte);

    Handler& handler_;
    Limits limits_;
    State state_ = State::Data;
    uint8_t verb_ = 0;
    uint8_t subOption_ = 0;
    std::vector<uint8_t> subPayload_;
    size_t subBytes_ = 0;
    bool subOverflow_ = false;
    bool subTooLong_ = false;
};

}  // namespace kesto::term
