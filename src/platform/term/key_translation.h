// Key sequences of modern terminals, turned into what a remote PC terminal
// sends for the same key: the 0 byte and the key's PC scan code. xterm and
// the linux console send "ESC [ 5 ~" for PgUp or "ESC [ 1 ; 5 D" for
// Ctrl-Left; the module reads a remote line's extended keys as 0 and the scan
// code. DEL, which such terminals send for Backspace, becomes the PC's 0x08.
//
// A lone ESC, a sequence this does not know, and the unfinished start of a
// sequence at the end of what arrived pass through unchanged and at once, so
// the module's own wait after ESC still tells ESC from a sequence.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/term/charset.h"

namespace kesto::term {

enum class KeyTranslation : uint8_t {
    None,  // bytes pass as they come (BBS terminals)
    Pc,    // sequences become 0 and a scan code, DEL becomes 0x08
};

// The translation a line's character set calls for: the terminal types that
// get UTF-8 (and a forced UTF-8) are the ones that send these sequences.
KeyTranslation KeyTranslationFor(Charset charset);

// Appends the keys in one batch of received bytes (in CP437), translated.
void TranslateKeys(KeyTranslation translation, std::span<const uint8_t> bytes, std::vector<uint8_t>& out);

}  // namespace kesto::term
