// Telnet option negotiation by the "Q method" (RFC 1143): each option has a
// state on our side (WILL/WONT) and on the peer's (DO/DONT), so an option
// already in force is never answered again and two sides cannot loop.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kesto::term {

enum class TelnetSide : uint8_t {
    Local,   // we perform the option: we send WILL/WONT, the peer DO/DONT
    Remote,  // the peer performs it: the peer sends WILL/WONT, we DO/DONT
};

enum class OptionChange : uint8_t { None, Enabled, Disabled };

class TelnetOptions {
public:
    // Options we agree to when the peer asks; everything else is refused.
    void Accept(TelnetSide side, uint8_t option);

    // Asks for an option to be enabled; the request goes to out.
    void Ask(TelnetSide side, uint8_t option, std::vector<uint8_t>& out);

    // Asks for an option in force to be disabled; the request goes to out.
    void AskOff(TelnetSide side, uint8_t option, std::vector<uint8_t>& out);

    // Takes a received WILL/WONT/DO/DONT; any answer goes to out.
    OptionChange Receive(uint8_t verb, uint8_t option, std::vector<uint8_t>& out);

    bool Enabled(TelnetSide side, uint8_t option) const;
    // True while our request waits for the peer's answer.
    bool Pending(TelnetSide side, uint8_t option) const;

private:
    // A request to disable is taken as done when sent: the peer's answer
    // (WONT/DONT) then finds the option off and needs no reply, so of the
    // method's states the ones for a pending refusal (WANTNO and the queued
    // reversals) are not kept.
    enum class Q : uint8_t { No, Yes, WantYes };
    struct Entry {
        Q state = Q::No;
        bool accepted = false;
    };

    Entry& At(TelnetSide side, uint8_t option);
    const Entry& At(TelnetSide side, uint8_t option) const;

    std::array<Entry, 256> local_{};
    std::array<Entry, 256> remote_{};
};

}  // namespace kesto::term
