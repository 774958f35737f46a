/*
 * Splits a telnet byte stream into data, commands, negotiations and subnegotiations, and reports
 * each to the handler as it completes. The position is kept in state_ between Feed calls, so a
 * sequence may be cut at any byte. Feed passes data runs straight on and steps through the rest
 * byte by byte, with AfterIac choosing what follows an IAC and InSubnegotiation collecting a
 * payload up to its IAC SE.
 */
#include "platform/term/telnet_parser.h"

#include <algorithm>

#include "platform/term/telnet_protocol.h"

namespace kesto::term {

TelnetParser::TelnetParser(Handler& handler) : TelnetParser(handler, Limits{}) {}

TelnetParser::TelnetParser(Handler& handler, Limits limits) : handler_(handler), limits_(limits) {
    // Room for the most that is ever kept, so collecting a payload need not grow the buffer.
    subPayload_.reserve(limits_.keptBytes);
}

void TelnetParser::Feed(std::span<const uint8_t> bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        if (state_ == State::Data) {
            // Data runs are handed over whole, up to the next IAC.
            auto rest = bytes.subspan(i);
            auto iac = std::find(rest.begin(), rest.end(), telnet::kIac);
            auto run = static_cast<size_t>(iac - rest.begin());
            // The span points into the caller's bytes, so a handler that needs the data later must
            // copy it.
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
            case State::Data: break;
            case State::Iac: AfterIac(byte); break;
            case State::Option:
                state_ = State::Data;
                handler_.OnNegotiation(verb_, byte);
                break;
            case State::SubOption:
            case State::SubData:
            case State::SubIac: InSubnegotiation(byte); break;
        }
    }
}

void TelnetParser::AfterIac(uint8_t byte) {
    // Data is the default next state; only the verbs and SB replace it below.
    state_ = State::Data;
    switch (byte) {
        case telnet::kIac: {
            const uint8_t escaped = telnet::kIac;
            // A doubled IAC stands for one data byte 255, so A, IAC, IAC, B reaches the handler as
            // three calls: A, 255, B.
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
            subPayload_.clear();
            subBytes_ = 0;
            subOverflow_ = false;
            subTooLong_ = false;
            break;
        case telnet::kSe:
            // SE outside a subnegotiation closes nothing.
            break;
        default: handler_.OnCommand(byte); break;
    }
}

void TelnetParser::InSubnegotiation(uint8_t byte) {
    // The count covers the option, the payload and the closing IAC SE. With a limit of 4, an
    // option and one payload byte just fit; a second payload byte makes SE the fifth, which is
    // reported once and keeps the payload from being delivered.
    if (++subBytes_ > limits_.longestBytes && !subTooLong_) {
        subTooLong_ = true;
        handler_.OnSubnegotiationTooLong();
    }
    auto keep = [this](uint8_t b) {
        if (subPayload_.size() < limits_.keptBytes) {
            subPayload_.push_back(b);
        } else {
            // A payload past the cap is dropped whole at SE, never handed over cut short.
            subOverflow_ = true;
        }
    };
    switch (state_) {
        case State::SubOption:
            subOption_ = byte;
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
                if (!subOverflow_ && !subTooLong_) handler_.OnSubnegotiation(subOption_, subPayload_);
            } else if (byte == telnet::kIac) {
                state_ = State::SubData;
                // A doubled IAC inside the payload is kept as a single byte, and collecting goes
                // on.
                keep(telnet::kIac);
            } else {
                // A command inside a subnegotiation: the peer forgot the SE.
                // Drop what was collected and take the byte as the command,
                // so a lost SE cannot swallow the rest of the session.
                AfterIac(byte);
            }
            break;
        default: break;
    }
}

}  // namespace kesto::term
