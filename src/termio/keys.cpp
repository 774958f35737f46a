#include "termio/keys.h"

#include <optional>
#include <span>

#include "frame/session.h"

namespace kesto {

namespace {

using namespace keys;

struct SequenceKey {
    uint8_t character;
    KeyCode key;
};

// After ESC [ (and after ESC alone): ANSI/VT100 cursor keys and the function
// keys of terminals that send them this way.
constexpr SequenceKey kTableA[] = {
    {'A', kUp}, {'B', kDown}, {'D', kLeft}, {'C', kRight}, {'H', kHome}, {'K', kEnd}, {'P', kF1}, {'Q', kF2},
    {'R', kF3}, {'S', kF4},   {'t', kF5},   {'u', kF6},    {'q', kF7},   {'r', kF8},  {'p', kF9}, {'M', kF10},
};

// After ESC O: VT100 application keypad function keys.
constexpr SequenceKey kTableB[] = {
    {'O', kF1}, {'P', kF1}, {'Q', kF2}, {'R', kF2}, {'w', kF3}, {'x', kF4},  {'S', kF4},
    {'t', kF5}, {'u', kF6}, {'q', kF7}, {'r', kF8}, {'p', kF9}, {'M', kF10},
};

// After ESC ?: VT52 keypad function keys.
constexpr SequenceKey kTableC[] = {
    {'P', kF1}, {'Q', kF2}, {'w', kF3}, {'x', kF4}, {'t', kF5},
    {'u', kF6}, {'q', kF7}, {'r', kF8}, {'p', kF9}, {'M', kF10},
};

struct Introducer {
    uint8_t character;
    std::span<const SequenceKey> table;
};

constexpr Introducer kIntroducers[] = {
    {'[', kTableA},
    {'O', kTableB},
    {'?', kTableC},
};

struct FoldedKey {
    KeyCode key;
    uint8_t control;
};

// The full-screen editor's control-character commands for the cursor keys.
constexpr FoldedKey kEditorFolding[] = {
    {kLeft, 0x0F}, {kRight, 0x04}, {kUp, 0x05},  {kDown, 0x18},     {kHome, 0x17},      {kEnd, 0x10},     {kPgUp, 0x12},
    {kPgDn, 0x03}, {kIns, 0x16},   {kDel, 0x07}, {kCtrlLeft, 0x01}, {kCtrlRight, 0x06}, {kCtrlEnd, 0x0B},
};

// How long GetKey waits for the rest of a sequence, in host time units.
constexpr uint16_t kSequenceWait = 40;

// Gives the caller's terminal a moment to send the next byte of a sequence;
// the byte stays unread.
std::optional<uint8_t> WaitForMore(Session& s) {
    s.host.SetTimer(kSequenceWait);
    s.host.WaitForEvent(EventCode::KeyOrTimer);
    return s.host.PeekKey();
}

uint8_t ReadByte(Session& s) { return CharacterOf(s.host.ReadKey()); }

std::optional<KeyCode> Lookup(std::span<const SequenceKey> table, uint8_t c) {
    for (const SequenceKey& entry : table) {
        if (entry.character == c) return entry.key;
    }
    return std::nullopt;
}

KeyCode AfterEscape(Session& s) {
    std::optional<uint8_t> next = WaitForMore(s);
    if (!next) return kEsc;
    std::span<const SequenceKey> table = kTableA;
    for (const Introducer& introducer : kIntroducers) {
        if (introducer.character != *next) continue;
        s.host.ReadKey();
        table = introducer.table;
        next = WaitForMore(s);
        // The introducer is lost: ESC [ and nothing is ESC.
        if (!next) return kEsc;
        break;
    }
    std::optional<KeyCode> key = Lookup(table, *next);
    if (!key) return kEsc;  // the character stays for the next GetKey
    s.host.ReadKey();
    return *key;
}

}  // namespace

KeyCode GetKey(Session& s) {
    for (;;) {
        KeyCode read = s.host.ReadKey();
        uint8_t c = CharacterOf(read);
        if (c == kEsc) return AfterEscape(s);
        if (c != 0) return c;
        // The local console gives an extended key as 0 and its scan code.
        if (s.LineNumber() == 0) return read;
        // A remote terminal sends the scan code as the byte after the 0; a
        // 0 with nothing behind it is dropped.
        if (!WaitForMore(s)) continue;
        return Extended(ReadByte(s));
    }
}

uint8_t GetCharacter(Session& s) {
    KeyCode key = GetKey(s);
    while (IsExtended(key)) key = GetKey(s);
    return CharacterOf(key);
}

KeyCode FoldEditorKey(KeyCode key) {
    if (!IsExtended(key)) return key;
    for (const FoldedKey& entry : kEditorFolding) {
        if (entry.key == key) return static_cast<KeyCode>(key | entry.control);
    }
    return key;
}

}  // namespace kesto
