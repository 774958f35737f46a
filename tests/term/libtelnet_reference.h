// Two readings of one telnet byte stream, to compare the data bytes they find:
// our parser and libtelnet (Debian's 0.21) as an independent reference.
//
// libtelnet 0.21 parts from a sound reading in two known places, and the
// reference stops counting there:
//  - a subnegotiation of option 86 (COMPRESS2) switches its input to zlib
//    inflation, whoever sent it;
//  - a subnegotiation longer than its 16 KiB buffer ends in an overflow error
//    and the rest of it comes out as data;
//  - an ENVIRON or NEW-ENVIRON subnegotiation cut short by IAC and a command
//    byte loses that byte, and the byte after it is taken as the command.
#pragma once

#include <cstddef>  // libtelnet.h uses size_t without including it
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <libtelnet.h>

#include "platform/term/telnet_parser.h"

namespace kesto::term::testing {

// libtelnet's data bytes, up to the first point where it leaves the sound reading.
class LibtelnetReference {
public:
    LibtelnetReference() : telnet_(telnet_init(nullptr, &LibtelnetReference::OnEvent, 0, this)) {}
    ~LibtelnetReference() { telnet_free(telnet_); }
    LibtelnetReference(const LibtelnetReference&) = delete;
    LibtelnetReference& operator=(const LibtelnetReference&) = delete;

    void Feed(std::span<const uint8_t> bytes) {
        if (!diverged_) telnet_recv(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    const std::vector<uint8_t>& Data() const { return data_; }
    // True once libtelnet has met one of its known faults; Data() then holds
    // what it found before.
    bool Diverged() const { return diverged_; }

private:
    static void OnEvent(telnet_t*, telnet_event_t* event, void* selfPointer) {
        auto& self = *static_cast<LibtelnetReference*>(selfPointer);
        if (self.diverged_) return;
        switch (event->type) {
            case TELNET_EV_DATA: {
                const auto* bytes = reinterpret_cast<const uint8_t*>(event->data.buffer);
                self.data_.insert(self.data_.end(), bytes, bytes + event->data.size);
                break;
            }
            case TELNET_EV_COMPRESS: self.diverged_ = true; break;
            case TELNET_EV_ENVIRON:
                if (self.cutShort_) self.diverged_ = true;
                break;
            case TELNET_EV_WARNING:
            case TELNET_EV_ERROR:
                // 0.21 leaves the error code 0 in these events: only the text tells.
                if (std::strstr(event->error.msg, "buffer size limit") != nullptr) self.diverged_ = true;
                if (std::strstr(event->error.msg, "unexpected byte after IAC inside SB") != nullptr) {
                    self.cutShort_ = true;
                }
                return;
            case TELNET_EV_SUBNEGOTIATION: return;
            default: break;
        }
        self.cutShort_ = false;
    }

    telnet_t* telnet_;
    std::vector<uint8_t> data_;
    bool diverged_ = false;
    bool cutShort_ = false;  // the subnegotiation being reported ended without SE
};

// Our parser's data bytes.
class ParserData final : public TelnetParser::Handler {
public:
    void OnData(std::span<const uint8_t> bytes) override { data.insert(data.end(), bytes.begin(), bytes.end()); }
    void OnCommand(uint8_t) override {}
    void OnNegotiation(uint8_t, uint8_t) override {}
    void OnSubnegotiation(uint8_t, std::span<const uint8_t>) override {}
    void OnSubnegotiationTooLong() override {}

    std::vector<uint8_t> data;
};

}  // namespace kesto::term::testing
