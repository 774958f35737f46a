// Key translation over any bytes a terminal can send: it never grows the
// input, never lets a DEL through, and leaves a BBS terminal's bytes alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/term/key_translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kesto::term::KeyTranslation;
    const std::span<const uint8_t> bytes{data, size};
    std::vector<uint8_t> raw, translated;
    kesto::term::TranslateKeys(KeyTranslation::None, bytes, raw);
    if (raw != std::vector<uint8_t>(bytes.begin(), bytes.end())) std::abort();
    kesto::term::TranslateKeys(KeyTranslation::Pc, bytes, translated);
    if (translated.size() > size) std::abort();
    for (uint8_t byte : translated) {
        if (byte == 0x7F) std::abort();
    }
    return 0;
}
