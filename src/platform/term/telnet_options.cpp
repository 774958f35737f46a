/*
 * Keeps a state per option and side, and turns requests and received verbs into changes of it plus
 * any reply bytes. Ask moves No to WantYes, and Receive settles that by the peer's answer; AskOff
 * goes straight from Yes to No. Replies are only appended to out, so the caller must send them.
 * Accept has to come before the peer's offer to have an effect on it.
 */
#include "platform/term/telnet_options.h"

#include "platform/term/telnet_protocol.h"

namespace kesto::term {
namespace {

void Put(std::vector<uint8_t>& out, uint8_t verb, uint8_t option) {
    out.push_back(telnet::kIac);
    out.push_back(verb);
    out.push_back(option);
}

// The verbs we send for a side: enabling and disabling.
uint8_t EnableVerb(TelnetSide side) { return side == TelnetSide::Local ? telnet::kWill : telnet::kDo; }
uint8_t DisableVerb(TelnetSide side) { return side == TelnetSide::Local ? telnet::kWont : telnet::kDont; }

}  // namespace

// The option is a single byte and each table has 256 entries, so the index cannot run past the
// end.
TelnetOptions::Entry& TelnetOptions::At(TelnetSide side, uint8_t option) {
    return side == TelnetSide::Local ? local_[option] : remote_[option];
}

const TelnetOptions::Entry& TelnetOptions::At(TelnetSide side, uint8_t option) const {
    return side == TelnetSide::Local ? local_[option] : remote_[option];
}

void TelnetOptions::Accept(TelnetSide side, uint8_t option) { At(side, option).accepted = true; }

void TelnetOptions::Ask(TelnetSide side, uint8_t option, std::vector<uint8_t>& out) {
    Entry& e = At(side, option);
    // An option in force or already asked for is left alone, so repeated calls send one request.
    if (e.state != Q::No) return;
    e.state = Q::WantYes;
    Put(out, EnableVerb(side), option);
}

void TelnetOptions::AskOff(TelnetSide side, uint8_t option, std::vector<uint8_t>& out) {
    Entry& e = At(side, option);
    if (e.state != Q::Yes) return;
    e.state = Q::No;
    Put(out, DisableVerb(side), option);
}

OptionChange TelnetOptions::Receive(uint8_t verb, uint8_t option, std::vector<uint8_t>& out) {
    // WILL/WONT speak of the peer's side, DO/DONT of ours.
    const TelnetSide side = (verb == telnet::kWill || verb == telnet::kWont) ? TelnetSide::Remote : TelnetSide::Local;
    const bool asksEnable = verb == telnet::kWill || verb == telnet::kDo;
    // A verb other than the four would be taken as DONT here, so callers pass only those.
    Entry& e = At(side, option);

    switch (e.state) {
        case Q::No:
            if (!asksEnable) return OptionChange::None;
            // Acceptance matters only for the peer's own offers; consent to our Ask enables an
            // option that was never accepted.
            if (!e.accepted) {
                Put(out, DisableVerb(side), option);
                return OptionChange::None;
            }
            e.state = Q::Yes;
            Put(out, EnableVerb(side), option);
            return OptionChange::Enabled;
        case Q::Yes:
            // Already in force: an enabling repeat is not answered again.
            if (asksEnable) return OptionChange::None;
            e.state = Q::No;
            Put(out, DisableVerb(side), option);
            return OptionChange::Disabled;
        case Q::WantYes:
            // The answer to our request: consent or refusal, neither answered.
            e.state = asksEnable ? Q::Yes : Q::No;
            // For example, Ask for remote option 24 sends DO 24; WILL 24 then gives Enabled and
            // WONT 24 gives Disabled, though it was never on.
            return asksEnable ? OptionChange::Enabled : OptionChange::Disabled;
    }
    return OptionChange::None;
}

bool TelnetOptions::Enabled(TelnetSide side, uint8_t option) const { return At(side, option).state == Q::Yes; }

bool TelnetOptions::Pending(TelnetSide side, uint8_t option) const { return At(side, option).state == Q::WantYes; }

}  // namespace kesto::term
