#include "platform/term/text_encoder.h"

#include <algorithm>

#include "platform/memory/ascii.h"

namespace kesto::term {
namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';
constexpr uint8_t kIac = 0xFF;
// The most one byte can become: the ANSI clear for a form feed.
constexpr size_t kMostPerByte = kAnsiClear.size();

}  // namespace

void AppendEncodedText(std::span<const uint8_t> text, const TextEncoding& encoding, ByteBuffer& out) {
    const uint8_t* p = text.data();
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const size_t run = CopyPrintableAsciiRun(p + i, n - i, out.Room(n - i));
        out.Commit(run);
        i += run;
        // The others one at a time, up to the next printable run.
        for (; i < n && scan::IsUnprintable(p[i]); ++i) {
            uint8_t* at = out.Room(kMostPerByte);
            uint8_t* const from = at;
            const uint8_t byte = p[i];
            if (byte == kFormFeed && encoding.clear == ScreenClear::Ansi) {
                at = std::copy(kAnsiClear.begin(), kAnsiClear.end(), at);
            } else if (byte == kCr) {
                *at++ = kCr;
                if (encoding.bareCrNul && (i + 1 == n || p[i + 1] != kLf)) *at++ = 0;
            } else if (encoding.charset == Charset::Utf8) {
                const Utf8Form& form = kCp437Utf8[byte];
                at = std::copy_n(form.bytes.begin(), form.length, at);
            } else {
                *at++ = byte;
                if (byte == kIac && encoding.doubleIac) *at++ = kIac;
            }
            out.Commit(static_cast<size_t>(at - from));
        }
    }
}

}  // namespace kesto::term
