// Arbitrary bytes from a telnet client, through the whole input path.
//
// The first byte picks how the rest is cut into packets. Checked:
//  - the parser reads the same events whether fed whole or in packets;
//  - it finds the data bytes libtelnet finds (up to where libtelnet 0.21
//    leaves a sound reading, see libtelnet_reference.h);
//  - the session's data and answers stay within a fixed multiple of the input;
//  - line output survives escaping: parsed back it is what was sent;
//  - CP437 text sent to a UTF-8 terminal and typed back is unchanged, and
//    typed keys never grow.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/term/charset.h"
#include "platform/term/telnet_parser.h"
#include "platform/term/telnet_protocol.h"
#include "platform/term/telnet_session.h"
#include "platform/term/text_encoder.h"
#include "term/libtelnet_reference.h"

namespace {

using kesto::term::TelnetParser;
using kesto::term::TelnetSession;
using Bytes = std::vector<uint8_t>;

void Require(bool condition) {
    if (!condition) std::abort();
}

class Events final : public TelnetParser::Handler {
public:
    void OnData(std::span<const uint8_t> bytes) override { data.insert(data.end(), bytes.begin(), bytes.end()); }
    void OnCommand(uint8_t command) override { Note('c', command, 0); }
    void OnNegotiation(uint8_t verb, uint8_t option) override { Note('n', verb, option); }
    void OnSubnegotiation(uint8_t option, std::span<const uint8_t> payload) override {
        Note('s', option, static_cast<uint8_t>(payload.size()));
        others.insert(others.end(), payload.begin(), payload.end());
    }
    void OnSubnegotiationTooLong() override { Note('l', 0, 0); }

    Bytes data;
    // Non-data events with their place in the data stream.
    Bytes others;

private:
    void Note(uint8_t kind, uint8_t a, uint8_t b) {
        const size_t at = data.size();
        others.insert(others.end(), {kind, a, b, static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)});
    }
};

// Packet lengths from a seed: 1 to 32 bytes, varying.
template <typename Feed>
void InPackets(std::span<const uint8_t> bytes, uint8_t seed, Feed feed) {
    uint32_t state = seed * 2654435761u + 1;
    size_t at = 0;
    while (at < bytes.size()) {
        state = state * 1103515245u + 12345u;
        const size_t length = std::min<size_t>(bytes.size() - at, (state >> 16) % 32 + 1);
        feed(bytes.subspan(at, length));
        at += length;
    }
}

void CheckParser(std::span<const uint8_t> stream, uint8_t seed) {
    Events whole;
    TelnetParser(whole).Feed(stream);
    Events packets;
    TelnetParser parser(packets);
    InPackets(stream, seed, [&](std::span<const uint8_t> packet) { parser.Feed(packet); });
    Require(whole.data == packets.data);
    Require(whole.others == packets.others);

    kesto::term::testing::LibtelnetReference reference;
    reference.Feed(stream);
    const Bytes& theirs = reference.Data();
    if (reference.Diverged()) {
        Require(theirs.size() <= whole.data.size() && std::equal(theirs.begin(), theirs.end(), whole.data.begin()));
    } else {
        Require(theirs == whole.data);
    }
}

void CheckSession(std::span<const uint8_t> stream, uint8_t seed) {
    TelnetSession session;
    session.TakeOutput();
    size_t data = 0;
    size_t output = 0;
    size_t packets = 0;
    kesto::term::LineCharset line(kesto::term::Charset::Utf8);
    Bytes keys;
    InPackets(stream, seed, [&](std::span<const uint8_t> packet) {
        ++packets;
        session.Receive(packet);
        const Bytes got = session.TakeData();
        data += got.size();
        output += session.TakeOutput().size();
        line.FromTerminal(got, keys);
    });
    // One byte of data at most per byte received. Answers: three bytes per
    // negotiation received (three bytes), a terminal type request each time
    // the client turns the option on (bounded by the negotiation limit), and
    // one AYT answer per packet.
    Require(data <= stream.size());
    Require(keys.size() <= data);
    Require(output <= stream.size() + 6 * 32 + 9 * packets);
}

// Output escaping: what the client's parser gets back is what was sent.
void CheckOutput(std::span<const uint8_t> text) {
    using namespace kesto::term::telnet;
    for (bool binary : {false, true}) {
        TelnetSession session;
        session.TakeOutput();
        if (binary) session.Receive(Bytes{kIac, kDo, kBinary});
        session.TakeOutput();
        session.SendData(text);
        Events client;
        TelnetParser(client).Feed(session.TakeOutput());
        Require(client.others.empty());
        Bytes expected;
        for (size_t i = 0; i < text.size(); ++i) {
            expected.push_back(text[i]);
            if (!binary && text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) expected.push_back(0);
        }
        Require(client.data == expected);
    }
}

// CP437 to a UTF-8 terminal and back again is the identity.
void CheckCharset(std::span<const uint8_t> text, uint8_t seed) {
    kesto::term::LineCharset line(kesto::term::Charset::Utf8);
    kesto::ByteBuffer encoded;
    kesto::term::AppendEncodedText(
        text, {.charset = kesto::term::Charset::Utf8, .clear = kesto::term::ScreenClear::FormFeed}, encoded);
    const Bytes shown(encoded.data(), encoded.data() + encoded.size());
    Bytes typed;
    InPackets(shown, seed, [&](std::span<const uint8_t> packet) { line.FromTerminal(packet, typed); });
    Require(typed == Bytes(text.begin(), text.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t seed = data[0];
    const std::span<const uint8_t> stream(data + 1, size - 1);
    CheckParser(stream, seed);
    CheckSession(stream, seed);
    CheckOutput(stream);
    CheckCharset(stream, seed);
    return 0;
}
