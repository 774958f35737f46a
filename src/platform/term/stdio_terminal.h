// The terminal kesto runs in: module output goes to standard output (CP437
// raw, or translated to UTF-8), keys come from standard input. When standard
// input is a terminal it is put in raw mode, and the mode is restored on every
// way out, a fatal signal included.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/term/charset.h"
#include "platform/term/terminal.h"
#include "platform/term/text_encoder.h"

namespace kesto::term {

class StdioTerminal : public Terminal {
public:
    StdioTerminal(int inputFd, int outputFd, Charset charset, ScreenClear clear = ScreenClear::FormFeed);
    ~StdioTerminal() override;

    // Output is collected and written at Flush, or once kFlushBytes have
    // built up: a listing goes out in large writes, not one per line.
    bool Send(std::span<const uint8_t> bytes) override;
    std::optional<bool> SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) override;
    void Flush() override;

    // Reads what standard input has, waiting at most timeoutMs (-1: until
    // something comes, or wakeFd, when given, becomes readable). Returns false
    // at end of input.
    bool Read(int timeoutMs, std::vector<uint8_t>& keys, int wakeFd = -1);
    bool InputIsTerminal() const { return rawMode_; }
    std::optional<ScreenSize> KnownScreenSize() const override;

private:
    // After output was added: sends it once enough has built up.
    bool Added();

    int inputFd_;
    int outputFd_;
    LineCharset charset_;
    const TextEncoding encoding_;
    bool rawMode_ = false;
    ByteBuffer pending_;
    bool failed_ = false;  // the output side is gone
};

}  // namespace kesto::term
