#include "platform/term/key_translation.h"

#include <optional>

#include "platform/term/pc_keyboard.h"

namespace kesto::term {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;
constexpr uint8_t kBackspace = 0x08;

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A CSI sequence ending in a letter is a key only without parameters or with
// 1 as the first ("ESC [ 1 ; 3 R" is Alt-F3), or the linux console's
// "ESC [ [ A"; "ESC [ 24 ; 80 R" is a cursor position report, not a key.
bool IsKeySequence(std::span<const uint8_t> sequence) {
    if (sequence.size() < 3 || sequence[1] != '[' || !IsLetter(sequence.back())) return true;
    std::span<const uint8_t> parameters = sequence.subspan(2, sequence.size() - 3);
    size_t firstEnd = 0;
    while (firstEnd < parameters.size() && parameters[firstEnd] != ';') ++firstEnd;
    return firstEnd == 0 || (firstEnd == 1 && (parameters[0] == '1' || parameters[0] == '['));
}

// The scan code of the key whose sequence starts at bytes[0] (an ESC), and
// the sequence's length; nothing when the bytes there are no whole key.
struct SequenceKey {
    uint8_t scanCode;
    size_t length;
};

std::optional<SequenceKey> MatchSequence(std::span<const uint8_t> bytes) {
    PcKeyboard keyboard;
    size_t length = 0;
    do {
        keyboard.Add(bytes[length++]);
    } while (keyboard.Pending() && length < bytes.size());
    if (keyboard.Pending()) return std::nullopt;  // unfinished: passes as it is
    std::optional<PcKeyboard::Key> key = keyboard.Pop();
    if (!key || !keyboard.Empty() || (*key & 0xFF) != 0) return std::nullopt;
    if (!IsKeySequence(bytes.first(length))) return std::nullopt;
    return SequenceKey{static_cast<uint8_t>(*key >> 8), length};
}

}  // namespace

KeyTranslation KeyTranslationFor(Charset charset) {
    return charset == Charset::Utf8 ? KeyTranslation::Pc : KeyTranslation::None;
}

void TranslateKeys(KeyTranslation translation, std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
    if (translation == KeyTranslation::None) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return;
    }
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t byte = bytes[i];
        if (byte != kEsc) {
            out.push_back(byte == kDel ? kBackspace : byte);
            ++i;
            continue;
        }
        if (std::optional<SequenceKey> key = MatchSequence(bytes.subspan(i))) {
            out.push_back(0);
            out.push_back(key->scanCode);
            i += key->length;
        } else {
            // The ESC goes as it came; what follows it is looked at afresh.
            out.push_back(kEsc);
            ++i;
        }
    }
}

}  // namespace kesto::term
