#include "platform/term/telnet_parser.h"

#include <algorithm>

#include "platform/term/telnet_protocol.h"

namespace kesto::term {

TelnetParser::TelnetParser(Handler& handler) : TelnetParser(handler, Limits{}) {}

TelnetParser::TelnetParser(Handler& handler, Limits limits) : handler_(handler), limits_(limits) {
    sub_payload_.reserve(limits_.kept_bytes);
}

void TelnetParser::Feed(std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        if (state_ == State::Data) {
            // Data runs are handed over whole, up to the next IAC.
            auto rest = bytes.subspan(i);
            auto iac = std::find(rest.begin(), rest.end(), telnet::kIac);
            auto run = static_cast<size_t>(iac - rest.begin());
            if (run > 0) handler_.OnData(rest.first(run));
            i += run;
            if (i < bytes.size()) {
                state_ = State::Iac;
                ++i;
            }
            continue;
        }
        uint8_t byte = bytes[i++];
        switch (state_) {
            case State::Data:
                break;
            case State::Iac:
                AfterIac(byte);
                break;
            case State::Option:
                state_ = State::Data;
                handler_.OnNegotiation(verb_, byte);
                break;
            case State::SubOption:
            case State::SubData:
            case State::SubIac:
                InSubnegotiation(byte);
                break;
        }
    }
}

void TelnetParser::AfterIac(uint8_t byte) {
    state_ = State::Data;
    switch (byte) {
        case telnet::kIac: {
            const uint8_t escaped = telnet::kIac;
            handler_.OnData(std::span(&escaped, 1));
            break;
        }
        case telnet::kWill:
        case telnet::kWont:
        case telnet::kDo:
        case telnet::kDont:
            verb_ = byte;
            state_ = State::Option;
            break;
        case telnet::kSb:
            state_ = State::SubOption;
            sub_payload_.clear();
            sub_bytes_ = 0;
            sub_overflow_ = false;
            sub_too_long_ = false;
            break;
        case telnet::kSe:
            // SE outside a subnegotiation closes nothing.
            break;
        default:
            handler_.OnCommand(byte);
            break;
    }
}

void TelnetParser::InSubnegotiation(uint8_t byte) {
    if (++sub_bytes_ > limits_.longest_bytes && !sub_too_long_) {
        sub_too_long_ = true;
        handler_.OnSubnegotiationTooLong();
    }
    auto keep = [this](uint8_t b) {
        if (sub_payload_.size() < limits_.kept_bytes) {
            sub_payload_.push_back(b);
        } else {
            sub_overflow_ = true;
        }
    };
    switch (state_) {
        case State::SubOption:
            sub_option_ = byte;
            state_ = State::SubData;
            break;
        case State::SubData:
            if (byte == telnet::kIac) {
                state_ = State::SubIac;
            } else {
                keep(byte);
            }
            break;
        case State::SubIac:
            if (byte == telnet::kSe) {
                state_ = State::Data;
                if (!sub_overflow_ && !sub_too_long_) handler_.OnSubnegotiation(sub_option_, sub_payload_);
            } else if (byte == telnet::kIac) {
                state_ = State::SubData;
                keep(telnet::kIac);
            } else {
                // A command inside a subnegotiation: the peer forgot the SE.
                // Drop what was collected and take the byte as the command,
                // so a lost SE cannot swallow the rest of the session.
                AfterIac(byte);
            }
            break;
        default:
            break;
    }
}

}  // namespace kesto::term
