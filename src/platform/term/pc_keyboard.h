// Turns what a terminal sends for its keys into what a PC keyboard gives: an
// ordinary character, or 0 with the key's scan code in the high byte. Knows
// the sequences xterm and the linux console send for the arrows, Home, End,
// PgUp, PgDn, Ins, Del, F1 to F10 and their Ctrl forms.
//
// Bytes go in one at a time with Add(); the owner calls Timeout() when no
// byte followed within its wait while Pending() is true, so that a lone ESC
// (or an ESC and an unfinished introducer) becomes those plain characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace kesto::term {

class PcKeyboard {
public:
    // A key value as the host's ReadKey gives it on the local console.
    using Key = uint16_t;

    void Add(uint8_t byte);
    void Timeout();

    // A sequence has begun and waits for more bytes.
    bool Pending() const { return state_ != State::Ground; }
    // The next decoded key, in order.
    std::optional<Key> Pop();
    bool Empty() const { return keys_.empty(); }

private:
    enum class State : uint8_t { Ground, Escape, Csi, CsiBracket, Ss3 };

    void Emit(Key key) { keys_.push_back(key); }
    void EmitPending();  // the bytes of an unfinished sequence, as typed
    void FinishCsi(uint8_t final);
    void FinishSs3(uint8_t final);
    void Reset();

    static constexpr size_t kMaxSequence = 16;

    State state_ = State::Ground;
    uint8_t sequence_[kMaxSequence] = {};  // bytes after ESC
    size_t length_ = 0;
    bool overlong_ = false;  // the parameters overran: drop the sequence
    std::deque<Key> keys_;
};

}  // namespace kesto::term
