#include "platform/term/pc_keyboard.h"

#include <array>

namespace kesto::term {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDel = 0x7F;
constexpr uint8_t kBackspace = 0x08;

constexpr PcKeyboard::Key Scan(uint8_t code) { return static_cast<PcKeyboard::Key>(code << 8); }

// PC scan codes.
enum : uint8_t {
    kF1 = 0x3B,  // F1..F10 are 0x3B..0x44
    kHome = 0x47,
    kUp = 0x48,
    kPgUp = 0x49,
    kLeft = 0x4B,
    kRight = 0x4D,
    kEnd = 0x4F,
    kDown = 0x50,
    kPgDn = 0x51,
    kIns = 0x52,
    kDelete = 0x53,
    kShiftF1 = 0x54,
    kCtrlF1 = 0x5E,
    kAltF1 = 0x68,
    kCtrlLeft = 0x73,
    kCtrlRight = 0x74,
    kCtrlEnd = 0x75,
    kCtrlPgDn = 0x76,
    kCtrlHome = 0x77,
    kCtrlPgUp = 0x84,
};

// The xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4).
struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
};

Modifiers ModifiersOf(unsigned parameter) {
    if (parameter < 2) return {};
    unsigned bits = parameter - 1;
    return Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// A cursor-block key with Ctrl takes its own scan code where the PC has one.
uint8_t WithCtrl(uint8_t code) {
    switch (code) {
        case kLeft: return kCtrlLeft;
        case kRight: return kCtrlRight;
        case kEnd: return kCtrlEnd;
        case kHome: return kCtrlHome;
        case kPgUp: return kCtrlPgUp;
        case kPgDn: return kCtrlPgDn;
        default: return code;
    }
}

PcKeyboard::Key CursorKey(uint8_t code, Modifiers m) { return Scan(m.ctrl ? WithCtrl(code) : code); }

// F1..F10 (number 0..9), shifted as the PC shifts them.
PcKeyboard::Key FunctionKey(unsigned number, Modifiers m) {
    uint8_t base = m.alt ? kAltF1 : m.ctrl ? kCtrlF1 : m.shift ? kShiftF1 : kF1;
    return Scan(static_cast<uint8_t>(base + number));
}

// The final letter of CSI x, SS3 x and their modified forms.
std::optional<PcKeyboard::Key> LetterKey(uint8_t final, Modifiers m) {
    switch (final) {
        case 'A': return CursorKey(kUp, m);
        case 'B': return CursorKey(kDown, m);
        case 'C': return CursorKey(kRight, m);
        case 'D': return CursorKey(kLeft, m);
        case 'H': return CursorKey(kHome, m);
        case 'F': return CursorKey(kEnd, m);
        case 'P': return FunctionKey(0, m);
        case 'Q': return FunctionKey(1, m);
        case 'R': return FunctionKey(2, m);
        case 'S': return FunctionKey(3, m);
        default: return std::nullopt;
    }
}

// CSI n ~ as xterm and the linux console number their editing and function
// keys.
std::optional<PcKeyboard::Key> TildeKey(unsigned number, Modifiers m) {
    switch (number) {
        case 1:
        case 7: return CursorKey(kHome, m);
        case 2: return Scan(kIns);
        case 3: return Scan(kDelete);
        case 4:
        case 8: return CursorKey(kEnd, m);
        case 5: return CursorKey(kPgUp, m);
        case 6: return CursorKey(kPgDn, m);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return FunctionKey(number - 11, m);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return FunctionKey(number - 12, m);
        default: return std::nullopt;
    }
}

// Up to two numeric parameters separated by ";".
struct Parameters {
    std::array<unsigned, 2> values{};
    int count = 0;
    bool valid = true;
};

Parameters ParseParameters(const uint8_t* bytes, size_t length) {
    Parameters p;
    if (length == 0) return p;
    p.count = 1;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = bytes[i];
        if (c == ';') {
            if (p.count == 2)
                p.valid = false;
            else
                ++p.count;
        } else if (c >= '0' && c <= '9') {
            unsigned& v = p.values[static_cast<size_t>(p.count - 1)];
            if (v < 1000) v = v * 10 + (c - '0');
        } else {
            p.valid = false;  // private markers and intermediates: not a key
        }
    }
    return p;
}

bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsParameterOrIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x3F; }

}  // namespace

void PcKeyboard::Reset() {
    state_ = State::Ground;
    length_ = 0;
    overlong_ = false;
}

void PcKeyboard::Add(uint8_t byte) {
    switch (state_) {
        case State::Ground:
            if (byte == kEsc) {
                state_ = State::Escape;
            } else {
                // The PC's Backspace key gives 0x08; terminals send DEL for it.
                Emit(byte == kDel ? kBackspace : byte);
            }
            return;
        case State::Escape:
            if (byte == '[') {
                state_ = State::Csi;
            } else if (byte == 'O') {
                state_ = State::Ss3;
            } else {
                // ESC and a key that starts no sequence: both as typed.
                Emit(kEsc);
                Reset();
                Add(byte);
            }
            return;
        case State::CsiBracket:
            // The linux console's F1..F5: ESC [ [ A .. E.
            if (byte >= 'A' && byte <= 'E') Emit(FunctionKey(static_cast<unsigned>(byte - 'A'), {}));
            Reset();
            return;
        case State::Csi:
        case State::Ss3:
            if (state_ == State::Csi && length_ == 0 && byte == '[') {
                state_ = State::CsiBracket;
                return;
            }
            if (IsFinal(byte)) {
                if (state_ == State::Csi)
                    FinishCsi(byte);
                else
                    FinishSs3(byte);
                Reset();
                return;
            }
            if (IsParameterOrIntermediate(byte)) {
                if (length_ < kMaxSequence)
                    sequence_[length_++] = byte;
                else
                    overlong_ = true;
                return;
            }
            // A control or high byte breaks the sequence off; it counts on
            // its own.
            Reset();
            Add(byte);
            return;
    }
}

void PcKeyboard::FinishCsi(uint8_t final) {
    if (overlong_) return;
    Parameters p = ParseParameters(sequence_, length_);
    if (!p.valid) return;
    Modifiers m = p.count == 2 ? ModifiersOf(p.values[1]) : Modifiers{};
    std::optional<Key> key;
    if (final == '~') {
        if (p.count >= 1) key = TildeKey(p.values[0], m);
    } else {
        key = LetterKey(final, m);
    }
    if (key) Emit(*key);
}

void PcKeyboard::FinishSs3(uint8_t final) {
    if (overlong_) return;
    Parameters p = ParseParameters(sequence_, length_);
    if (!p.valid) return;
    // Some terminals put the modifier straight after O (ESC O 5 P).
    Modifiers m = p.count >= 1 ? ModifiersOf(p.values[static_cast<size_t>(p.count - 1)]) : Modifiers{};
    std::optional<Key> key = LetterKey(final, m);
    // rxvt's Ctrl-Left and Ctrl-Right.
    if (final == 'd') key = Scan(kCtrlLeft);
    if (final == 'c') key = Scan(kCtrlRight);
    if (key) Emit(*key);
}

void PcKeyboard::EmitPending() {
    if (state_ == State::Ground) return;
    Emit(kEsc);
    if (state_ == State::Csi || state_ == State::CsiBracket) Emit('[');
    if (state_ == State::CsiBracket) Emit('[');
    if (state_ == State::Ss3) Emit('O');
    for (size_t i = 0; i < length_; ++i) Emit(sequence_[i]);
}

void PcKeyboard::Timeout() {
    EmitPending();
    Reset();
}

std::optional<PcKeyboard::Key> PcKeyboard::Pop() {
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace kesto::term
