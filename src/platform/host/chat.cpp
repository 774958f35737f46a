#include "platform/host/chat.h"

#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/host/line_services.h"
#include "platform/host/monitor.h"

namespace kesto::host {

namespace {

constexpr uint16_t kEsc = 0x1B;
constexpr uint16_t kCr = '\r';
// The chat's text wraps before the last column, so Backspace never has to
// step back over a line end.
constexpr int kChatColumns = 79;

bool IsFinalByte(uint16_t key) { return key >= 0x40 && key <= 0x7E; }

// The keys after ESC that make it a cursor key's sequence, or 0 when ESC
// stands alone.
size_t SequenceLength(const std::deque<uint16_t>& keys) {
    if (keys.size() < 2) return 0;
    if (keys[1] == 'O') return keys.size() < 3 ? 2 : 3;
    if (keys[1] != '[') return 0;
    size_t n = 2;
    while (n < keys.size() && !IsFinalByte(keys[n])) ++n;
    return n < keys.size() ? n + 1 : n;
}

void Drop(std::deque<uint16_t>& keys, size_t count) {
    keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

std::optional<ChatKey> TakeChatKey(std::deque<uint16_t>& keys) {
    if (keys.empty()) return std::nullopt;
    const uint16_t key = keys.front();
    if (key == 0) {
        // A remote line's extended key: the 0, then its scan code.
        if (keys.size() < 2) return std::nullopt;
        Drop(keys, 2);
        return ChatKey{};
    }
    if ((key & 0xFF) == 0) {
        keys.pop_front();
        return ChatKey{};
    }
    if (key == kEsc) {
        size_t sequence = SequenceLength(keys);
        Drop(keys, sequence == 0 ? 1 : sequence);
        return ChatKey{sequence == 0 ? ChatKeyKind::End : ChatKeyKind::Ignore, 0};
    }
    keys.pop_front();
    const auto c = static_cast<uint8_t>(key);
    if (c == kCr) return ChatKey{ChatKeyKind::NewLine, 0};
    if (c == 0x08 || c == 0x7F) return ChatKey{ChatKeyKind::Erase, 0};
    if (c < 0x20) return ChatKey{};
    return ChatKey{ChatKeyKind::Show, c};
}

namespace {

// The two sides of a running chat. Made when the chat starts; its end (the
// chat ended, or the watcher's caller dropped) tells both callers and gives
// both lines their keys back: what either typed after the Esc is his
// session's again.
class Chat {
public:
    Chat(Host& host, HostLine& sysop, HostLine& caller) : host_(host), sysop_(sysop), caller_(caller) {
        sysop_.chatWith = caller_.number;
        caller_.chatWith = sysop_.number;
        SendTo(caller_, "\r\n\r\nChat with the sysop - Esc ends it\r\n");
        SendTo(sysop_, "\r\n\r\nChat with line " + std::to_string(caller_.number) + " - Esc ends it\r\n");
    }
    ~Chat() {
        Show(column_ == 0 ? "Chat ended\r\n" : "\r\nChat ended\r\n");
        for (HostLine* side : {&sysop_, &caller_}) {
            side->chatWith = -1;
            for (uint16_t key : side->chatKeys) side->keys.push_back(KeyEntry{key, false});
            side->keysToOffer = side->keysToOffer || !side->chatKeys.empty();
            side->chatKeys.clear();
        }
    }
    Chat(const Chat&) = delete;
    Chat& operator=(const Chat&) = delete;

    bool CallerGone() const {
        return host_.GetScheduler().IsDropped(caller_.number) || (caller_.inputEnded && caller_.chatKeys.empty()) ||
               caller_.terminal == nullptr;
    }
    bool SysopGone() const { return sysop_.inputEnded && sysop_.chatKeys.empty(); }
    bool KeysWaiting() const { return !sysop_.chatKeys.empty() || !caller_.chatKeys.empty(); }

    // Shows what one side typed on both terminals; false once it ended the
    // chat (the keys after its Esc stay where they are).
    bool Take(HostLine& side) {
        while (std::optional<ChatKey> key = TakeChatKey(side.chatKeys)) {
            switch (key->kind) {
                case ChatKeyKind::End: return false;
                case ChatKeyKind::NewLine: NewLine(); break;
                case ChatKeyKind::Erase:
                    if (column_ > 0) {
                        --column_;
                        Show("\b \b");
                    }
                    break;
                case ChatKeyKind::Show:
                    if (column_ == kChatColumns) NewLine();
                    ++column_;
                    Show(std::string(1, static_cast<char>(key->character)));
                    break;
                case ChatKeyKind::Ignore: break;
            }
        }
        return true;
    }
    HostLine& Sysop() { return sysop_; }
    HostLine& Caller() { return caller_; }

private:
    void NewLine() {
        column_ = 0;
        Show("\r\n");
    }
    void Show(std::string_view bytes) {
        SendTo(sysop_, bytes);
        SendTo(caller_, bytes);
    }
    // A side whose connection has failed is noticed by its own line (the
    // server drops it); the chat then ends on the next wake. A line watching
    // a side sees the chat too, unless it is the other side, which has it
    // on its own screen already.
    void SendTo(HostLine& side, std::string_view bytes) {
        const HostLine& other = &side == &sysop_ ? caller_ : sysop_;
        if (side.watcher != other.number) CopyToWatcher(host_, side, bytes);
        if (side.terminal == nullptr) return;
        side.terminal->Send({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        side.terminal->Flush();
    }

    Host& host_;
    HostLine& sysop_;
    HostLine& caller_;
    int column_ = 0;
};

}  // namespace

LineControlResult RunChat(LineServices& watcher, uint8_t line) {
    Host& host = watcher.GetHost();
    HostLine& sysop = watcher.Line();
    if (line > host.Options().settings.highestLine) return {true, 0};
    HostLine& caller = host.Line(line);
    if (caller.watcher != sysop.number || caller.terminal == nullptr || sysop.terminal == nullptr ||
        caller.chatWith >= 0 || sysop.chatWith >= 0 || host.GetScheduler().IsDropped(line))
        return {true, 0};
    host.Log().Line(sysop.number, "chat with line " + std::to_string(line));
    Chat chat(host, sysop, caller);
    for (;;) {
        // Throws LineDropped when the watcher's own caller drops.
        watcher.WaitUntil([&chat] { return chat.KeysWaiting() || chat.SysopGone() || chat.CallerGone(); });
        // Both sides' keys are shown before an Esc of either ends the chat.
        const bool sysopEnded = !chat.Take(chat.Sysop());
        const bool callerEnded = !chat.Take(chat.Caller());
        if (sysopEnded || callerEnded || chat.CallerGone()) break;
        if (chat.SysopGone()) {
            host.DropLine(sysop.number);
            throw LineDropped{};
        }
    }
    host.Log().Line(sysop.number, "chat with line " + std::to_string(line) + " ended");
    return {};
}

}  // namespace kesto::host
