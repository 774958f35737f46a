// Key codes and key input. A key code is 16 bits: an ordinary key has its
// character in the low byte and 0 in the high byte; an extended key has 0 in
// the low byte and the PC keyboard scan code in the high byte.
#pragma once

#include <cstdint>

namespace kesto {

struct Session;

using KeyCode = uint16_t;

namespace keys {

constexpr KeyCode Extended(uint8_t scanCode) { return static_cast<KeyCode>(scanCode << 8); }

inline constexpr KeyCode kUp = Extended(0x48);
inline constexpr KeyCode kDown = Extended(0x50);
inline constexpr KeyCode kLeft = Extended(0x4B);
inline constexpr KeyCode kRight = Extended(0x4D);
inline constexpr KeyCode kHome = Extended(0x47);
inline constexpr KeyCode kEnd = Extended(0x4F);
inline constexpr KeyCode kPgUp = Extended(0x49);
inline constexpr KeyCode kPgDn = Extended(0x51);
inline constexpr KeyCode kIns = Extended(0x52);
inline constexpr KeyCode kDel = Extended(0x53);
inline constexpr KeyCode kF1 = Extended(0x3B);
inline constexpr KeyCode kF2 = Extended(0x3C);
inline constexpr KeyCode kF3 = Extended(0x3D);
inline constexpr KeyCode kF4 = Extended(0x3E);
inline constexpr KeyCode kF5 = Extended(0x3F);
inline constexpr KeyCode kF6 = Extended(0x40);
inline constexpr KeyCode kF7 = Extended(0x41);
inline constexpr KeyCode kF8 = Extended(0x42);
inline constexpr KeyCode kF9 = Extended(0x43);
inline constexpr KeyCode kF10 = Extended(0x44);
inline constexpr KeyCode kCtrlLeft = Extended(0x73);
inline constexpr KeyCode kCtrlRight = Extended(0x74);
inline constexpr KeyCode kCtrlEnd = Extended(0x75);

inline constexpr KeyCode kCtrlA = 0x01;
inline constexpr KeyCode kCtrlC = 0x03;
inline constexpr KeyCode kCtrlD = 0x04;
inline constexpr KeyCode kCtrlE = 0x05;
inline constexpr KeyCode kCtrlF = 0x06;
inline constexpr KeyCode kCtrlG = 0x07;
inline constexpr KeyCode kBackspace = 0x08;
inline constexpr KeyCode kCtrlK = 0x0B;
inline constexpr KeyCode kCr = 0x0D;
inline constexpr KeyCode kCtrlO = 0x0F;
inline constexpr KeyCode kCtrlP = 0x10;
inline constexpr KeyCode kCtrlR = 0x12;
inline constexpr KeyCode kCtrlV = 0x16;
inline constexpr KeyCode kCtrlW = 0x17;
inline constexpr KeyCode kCtrlX = 0x18;
inline constexpr KeyCode kCtrlZ = 0x1A;
inline constexpr KeyCode kEsc = 0x1B;

}  // namespace keys

inline constexpr bool IsExtended(KeyCode key) { return (key & 0xFF) == 0; }
inline constexpr uint8_t CharacterOf(KeyCode key) { return static_cast<uint8_t>(key & 0xFF); }
inline constexpr uint8_t ScanCodeOf(KeyCode key) { return static_cast<uint8_t>(key >> 8); }

// Waits for the caller's next key and decodes ANSI/VT100 and VT52 escape
// sequences and 0-prefixed scan codes into extended keys.
KeyCode GetKey(Session& s);

// The next key that is a character; extended keys (the cursor and function
// keys) are passed over.
uint8_t GetCharacter(Session& s);

// The full-screen editor's view of the cursor keys: each becomes the control
// character of the classic editor command (Left is Ctrl-O, Right Ctrl-D ...).
// Ordinary keys and other extended keys are returned unchanged.
KeyCode FoldEditorKey(KeyCode key);

}  // namespace kesto
