#include "module/settings_block.h"

#include <cstring>

namespace kesto {

namespace {

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutWord(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

constexpr uint8_t kSignature[4] = {0x53, 0xCD, 0x01, 0x02};

}  // namespace

void LoadSettingsBlock(ModuleSession& s) {
    uint8_t* buffer = s.state.module.settingsBuffer;
    std::memset(buffer, 0, sizeof s.state.module.settingsBuffer);
    PutWord(buffer, kSettingsCapacity);
    if (!s.host.UserDataStore(UserDataOp::Load, header::kImageModuleId, buffer)) return;

    // The host puts the block, from its word N, right after the capacity word.
    const uint8_t* block = buffer + 2;
    if (block[5] != kSignature[0] || block[6] != kSignature[1]) return;
    uint16_t length = GetWord(block + 3);  // L: from offset 3 to the end
    if (length < 6) return;
    size_t recordsSize = length - 6u;
    size_t limit = kSettingsCapacity - 9u;
    if (recordsSize > limit) recordsSize = limit;

    const uint8_t* records = block + 9;
    size_t at = 0;
    while (at + 3 <= recordsSize) {
        uint8_t type = records[at];
        uint16_t n = GetWord(records + at + 1);
        if (type != kPromptRecord || at + 3 + n > recordsSize) break;
        // The prompt's data ends with its 0 terminator; a stored text is cut
        // to the prompt's capacity.
        size_t copy = n < kPromptTextSize ? n : kPromptTextSize;
        std::memset(s.state.shell.promptText, 0, sizeof s.state.shell.promptText);
        std::memcpy(s.state.shell.promptText, records + at + 3, copy);
        at += 3u + n;
    }
}

void SaveSettingsBlock(ModuleSession& s) {
    uint8_t* block = s.state.module.settingsBuffer;
    std::memset(block, 0, 4099);
    block[2] = header::kImageModuleId;
    std::memcpy(block + 5, kSignature, sizeof kSignature);

    const uint8_t* prompt = s.state.shell.promptText;
    size_t t = strnlen(reinterpret_cast<const char*>(prompt), kPromptTextSize);
    uint8_t* record = block + 9;
    record[0] = kPromptRecord;
    PutWord(record + 1, static_cast<uint16_t>(t + 1));
    std::memcpy(record + 3, prompt, t);
    record[3 + t] = 0;

    PutWord(block + 3, static_cast<uint16_t>(10 + t));  // L
    PutWord(block, static_cast<uint16_t>(11 + t));      // N
    s.host.UserDataStore(UserDataOp::Save, header::kImageModuleId, block);
}

}  // namespace kesto
