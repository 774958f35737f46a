/*
 * Reads a decimal number through the caller's key reader, echoing digits until Enter; another key
 * erases them and entry starts over.
 */
#include "termio/number_entry.h"
#include "termio/io_session.h"

#include "frame/session.h"
#include "termio/output.h"

namespace kesto {

NumberEntry ReadNumber(IoSession& s, KeyReader readKey) {
    NumberEntry entry;
    // Counts echoed columns, which the value cannot tell: "007" is 7 but needs three backspaces.
    uint32_t digits = 0;
    for (;;) {
        KeyCode key = readKey(s);
        if (key == keys::kCr) {
            PrintNewLine(s);
            return entry;
        }
        uint8_t c = CharacterOf(key);
        if (!IsExtended(key) && c >= '0' && c <= '9') {
            PrintChar(s, c);
            entry.value = entry.value * 10u + static_cast<uint32_t>(c - '0');
            entry.typed = true;
            ++digits;
            continue;
        }
        // Any other key takes back everything typed so far.
        for (; digits > 0; --digits) PrintBackspace(s);
        entry = NumberEntry{};
    }
}

}  // namespace kesto
