// A line's transport: where the bytes for the caller's terminal go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kesto::term {

// A terminal that collects output sends it once this much has built up, if
// the line has not let the others run (and so flushed) before.
inline constexpr size_t kTerminalFlushBytes = 32 * 1024;

// How bytes pass a transport: Text is the line's usual translation (its
// character set and line ends); Binary passes every byte unchanged both
// ways, as a file transfer needs.
enum class DataMode : uint8_t { Text, Binary };

// The caller's window as the terminal tells it; 0 where it does not know.
struct ScreenSize {
    uint16_t columns = 0;
    uint16_t rows = 0;
};

class Terminal {
public:
    virtual ~Terminal() = default;
    // Sends bytes to the caller's terminal; false when the caller is gone.
    // A terminal may collect them and send them in one piece at Flush (or
    // when enough have built up).
    virtual bool Send(std::span<const uint8_t> bytes) = 0;
    // Sends module text as the host prints it (AppendPrintedText, at most
    // limit bytes read), encoded for this terminal in the same pass. As Send;
    // nothing, and nothing sent, when the terminal does not take text this
    // way or no end byte comes within limit: the host then prints through Send.
    virtual std::optional<bool> SendPrinted(const uint8_t* /*text*/, size_t /*limit*/, bool /*lineFeeds*/) {
        return std::nullopt;
    }
    // Sends what has been collected, as far as the transport takes it now.
    virtual void Flush() {}
    // True while the caller has not taken enough of what was sent; the line
    // then waits before it sends more.
    virtual bool Backlogged() const { return false; }
    virtual bool Closed() const { return false; }
    // True when the transport can pass binary data (SetDataMode).
    virtual bool CarriesBinary() const { return false; }
    // Switches the data mode; false when the transport cannot pass binary
    // data (it then stays in text mode).
    virtual bool SetDataMode(DataMode mode) { return mode == DataMode::Text; }
    // The window size the terminal reported (telnet's NAWS, a pty's size).
    virtual std::optional<ScreenSize> KnownScreenSize() const { return std::nullopt; }
};

}  // namespace kesto::term
