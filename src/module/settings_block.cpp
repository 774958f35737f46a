/*
 * Moves the prompt text between the line's state and a block exchanged with the host through
 * UserDataStore. Both directions work in the same settingsBuffer, so each call overwrites what the
 * last one left there. A block is word N, the module id, word L, four signature bytes and then
 * records of type byte, length word and data.
 */
#include "module/settings_block.h"

#include <cstring>
#include <span>

#include "platform/memory/ascii.h"
#include "platform/memory/little_endian.h"

namespace kesto {

namespace {

constexpr uint8_t kSignature[4] = {0x53, 0xCD, 0x01, 0x02};

}  // namespace

void LoadSettingsBlock(ModuleSession& s) {
    std::span<uint8_t> buffer(s.state.module.settingsBuffer);
    std::memset(buffer.data(), 0, buffer.size());
    StoreLe16(buffer, 0, kSettingsCapacity);
    if (!s.host.UserDataStore(UserDataOp::Load, header::kImageModuleId, buffer.data())) return;

    // The host puts the block, from its word N, right after the capacity word.
    std::span<const uint8_t> block = buffer.subspan(2);
    if (block[5] != kSignature[0] || block[6] != kSignature[1]) return;
    uint16_t length = LoadLe16(block, 3);  // L: from offset 3 to the end
    if (length < 6) return;
    size_t recordsSize = length - 6u;
    size_t limit = kSettingsCapacity - 9u;
    if (recordsSize > limit) recordsSize = limit;

    std::span<const uint8_t> records = block.subspan(9);
    size_t at = 0;
    while (at + 3 <= recordsSize) {
        uint8_t type = records[at];
        uint16_t n = LoadLe16(records, at + 1);
        // An unknown type or a record running past the end stops the walk; a prompt taken from an
        // earlier record stays in force.
        if (type != kPromptRecord || at + 3 + n > recordsSize) break;
        // The prompt's data ends with its 0 terminator; a stored text is cut
        // to the prompt's capacity.
        size_t copy = n < kPromptTextSize ? n : kPromptTextSize;
        // Zeroing first keeps the tail of a longer old prompt from remaining behind a shorter one.
        std::memset(s.state.shell.promptText, 0, sizeof s.state.shell.promptText);
        std::memcpy(s.state.shell.promptText, records.data() + at + 3, copy);
        at += 3u + n;
    }
}

void SaveSettingsBlock(ModuleSession& s) {
    std::span<uint8_t> block(s.state.module.settingsBuffer);
    std::memset(block.data(), 0, 4099);
    block[2] = header::kImageModuleId;
    std::memcpy(block.data() + 5, kSignature, sizeof kSignature);

    const uint8_t* prompt = s.state.shell.promptText;
    size_t t = TextLength(prompt, kPromptTextSize);
    std::span<uint8_t> record = block.subspan(9);
    record[0] = kPromptRecord;
    StoreLe16(record, 1, static_cast<uint16_t>(t + 1));
    std::memcpy(record.data() + 3, prompt, t);
    record[3 + t] = 0;

    // For a 5-character prompt the record's data is 6 bytes, L is 15 and N is 16, since N also
    // counts the module id. Loading then finds 15 - 6 = 9 record bytes: the 3-byte record head and
    // the data.
    StoreLe16(block, 3, static_cast<uint16_t>(10 + t));  // L
    StoreLe16(block, 0, static_cast<uint16_t>(11 + t));  // N
    s.host.UserDataStore(UserDataOp::Save, header::kImageModuleId, block.data());
}

}  // namespace kesto
