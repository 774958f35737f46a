// The telnet protocol's command bytes and the option codes this host deals with.
#pragma once

#include <cstdint>

namespace kesto::term::telnet {

// Command bytes, each following an IAC.
inline constexpr uint8_t kSe = 240;  // end of subnegotiation
inline constexpr uint8_t kNop = 241;
inline constexpr uint8_t kDm = 242;  // data mark
inline constexpr uint8_t kBreak = 243;
inline constexpr uint8_t kIp = 244;   // interrupt process
inline constexpr uint8_t kAo = 245;   // abort output
inline constexpr uint8_t kAyt = 246;  // are you there
inline constexpr uint8_t kEc = 247;   // erase character
inline constexpr uint8_t kEl = 248;   // erase line
inline constexpr uint8_t kGa = 249;   // go ahead
inline constexpr uint8_t kSb = 250;   // start of subnegotiation
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kIac = 255;  // interpret as command

// Options.
inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kTerminalType = 24;
inline constexpr uint8_t kWindowSize = 31;  // NAWS

// Terminal type subnegotiation codes.
inline constexpr uint8_t kTerminalTypeIs = 0;
inline constexpr uint8_t kTerminalTypeSend = 1;

}  // namespace kesto::term::telnet
