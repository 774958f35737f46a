#include "platform/term/pc_keyboard.h"

namespace kesto::term {

// FIXME: the escape-sequence decoding follows in the next change.
void PcKeyboard::Add(uint8_t byte) { Emit(byte); }
void PcKeyboard::Timeout() {}
void PcKeyboard::EmitPending() {}
void PcKeyboard::FinishCsi(uint8_t) {}
void PcKeyboard::FinishSs3(uint8_t) {}
void PcKeyboard::Reset() {}

std::optional<PcKeyboard::Key> PcKeyboard::Pop() {
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace kesto::term
