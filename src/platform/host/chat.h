// A chat between a watcher and the line it watches. The watcher's own line
// runs the chat inside its LineControl call; the watched caller's session
// stays where it was (in its wait for a key, or at its next output), his keys
// go to the chat instead of his type-ahead, and after the chat it goes on.
// What either side types shows on both terminals; Esc on either side ends it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "frame/host_services.h"

namespace kesto::host {

class LineServices;

enum class ChatKeyKind : uint8_t { Show, NewLine, Erase, End, Ignore };

struct ChatKey {
    ChatKeyKind kind = ChatKeyKind::Ignore;
    uint8_t character = 0;  // for Show
};

// Takes one key off the front of a side's keys. A remote line's 0 and scan
// code, a local extended key and a cursor key's ANSI sequence are passed
// over; Esc alone ends the chat. Nullopt when nothing is there, or only the
// 0 of a key whose scan code is still to come.
std::optional<ChatKey> TakeChatKey(std::deque<uint16_t>& keys);

// LineControl 6 from the watcher's line: refused when the line is not the
// one this watcher attaches, has no terminal, or either side is already in
// a chat; otherwise returns done once the chat has ended. Throws LineDropped
// when the watcher's caller drops meanwhile.
LineControlResult RunChat(LineServices& watcher, uint8_t line);

}  // namespace kesto::host
