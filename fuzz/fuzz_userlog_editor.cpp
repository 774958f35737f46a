// Random records through the userlog editor's record screen and field keys.
// The input's first byte gives how many records the userlog holds (1 to 4);
// that many 512-byte records follow (short input is padded with zeros), and
// the rest are the operator's keys, after which the caller drops. Afterwards
// the lock is free, the userlog has kept its length, and every byte and bit
// the host owns is as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "module/host_info_import.h"
#include "module/module.h"
#include "module/module_session.h"
#include "platform/host/header_writer.h"
#include "platform/host/host_memory_map.h"
#include "platform/memory/little_endian.h"
#include "support/quiet_host.h"
#include "userlog/editor.h"

namespace {

using namespace kesto;

constexpr uint8_t kLine = 1;
constexpr uint16_t kUserlogHandle = 7;
constexpr size_t kMaxRecords = 4;

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The caller's keys and an in-memory userlog behind the editor's handle.
class FuzzHost : public testing::QuietHost {
public:
    std::deque<uint8_t> keys;
    std::vector<uint8_t> userlog;
    uint32_t position = 0;

    uint16_t ReadKey() override {
        if (keys.empty()) throw LineDropped{};
        uint8_t key = keys.front();
        keys.pop_front();
        return key;
    }
    std::optional<uint8_t> PeekKey() override {
        if (keys.empty()) return std::nullopt;
        return keys.front();
    }
    void PrintHostText(const uint8_t* text) override { CheckText(text); }
    void PrintText(const uint8_t* text) override { CheckText(text); }
    void DosCall(DosRegisters& regs) override {
        if (regs.bx != kUserlogHandle) return QuietHost::DosCall(regs);
        regs.carry = false;
        switch (regs.Ah()) {
            case 0x42: {
                uint32_t offset = (uint32_t{regs.cx} << 16) | regs.dx;
                position = regs.Al() == 2 ? static_cast<uint32_t>(userlog.size()) + offset : offset;
                regs.ax = static_cast<uint16_t>(position);
                regs.dx = static_cast<uint16_t>(position >> 16);
                return;
            }
            case 0x3F: {
                size_t n = position >= userlog.size() ? 0 : std::min<size_t>(regs.cx, userlog.size() - position);
                std::memcpy(regs.dsDx, userlog.data() + position, n);
                position += static_cast<uint32_t>(n);
                regs.ax = static_cast<uint16_t>(n);
                return;
            }
            case 0x40:
                // One existing record, or one appended after the last (a user added).
                if (regs.cx != 512 || position % 512 != 0 || position > userlog.size())
                    Fault("a write that is not one existing record");
                if (position == userlog.size()) userlog.resize(userlog.size() + 512);
                std::memcpy(userlog.data() + position, regs.dsDx, 512);
                position += 512;
                regs.ax = 512;
                return;
            default: QuietHost::DosCall(regs);
        }
    }

private:
    static void CheckText(const uint8_t* text) {
        for (size_t i = 0; i < 2400; ++i)
            if (text[i] == 0x00 || text[i] == 0x80) return;
        Fault("unterminated output piece");
    }
};

// The bits of each byte that belong to the host, by record offset.
uint8_t HostMask(size_t offset) {
    for (const UserField& f :
         {userfield::kHost085, userfield::kHost0EF, userfield::kHost0F2, userfield::kHost180, userfield::kHost1BB})
        if (offset >= f.offset && offset < size_t{f.offset} + f.size) return 0xFF;
    if (offset == userfield::kTerminalFlags.offset) return 0xB4;
    if (offset == userfield::kStatusFlags.offset) return 0x80;
    if (offset == userfield::kListFlags.offset) return 0x3F;
    return 0;
}

struct Playground {
    host::HostSettings settings;
    HostMemory memory;
    std::unique_ptr<host::HostMemoryMap> map;
    std::unique_ptr<Module> module;
    std::vector<uint8_t> udata = std::vector<uint8_t>(header::kUdataSize);

    Playground() {
        map = std::make_unique<host::HostMemoryMap>(memory, settings);
        module = std::make_unique<Module>(memory, map->ModuleSegment());
        host::WriteServiceSlots(memory, *map, settings);
        host::WriteLineValues(memory, *map, settings, kLine);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Playground play;
    if (size == 0) return 0;
    const size_t records = data[0] % kMaxRecords + 1;
    FuzzHost host;
    host.userlog.assign(records * 512, 0);
    const size_t recordBytes = std::min(size - 1, records * 512);
    std::memcpy(host.userlog.data(), data + 1, recordBytes);
    host.keys.assign(data + 1 + recordBytes, data + size);
    const std::vector<uint8_t> before = host.userlog;

    std::fill(play.udata.begin(), play.udata.end(), uint8_t{0});
    ModuleSession line = SessionFor(host, play.memory, play.module->Shared(), play.udata, play.map->ModuleSegment());
    line.state.output.session = &line;
    ImportHostInfo(line);
    line.shared.layout.userlogHandle = kUserlogHandle;
    UserlogSession s{{line}, line.state.userlog};
    try {
        RunUserlogEditor(s);
    } catch (const LineDropped&) {
        play.module->Abort(host, play.udata);
    }
    if (play.module->Shared().userlogEditLock != 0) Fault("the lock was left held");
    // Adding users appends whole records; nothing else changes the length.
    if (host.userlog.size() < before.size() || host.userlog.size() % 512 != 0)
        Fault("the userlog changed its length");
    for (size_t i = 0; i < before.size(); ++i)
        if (((host.userlog[i] ^ before[i]) & HostMask(i % 512)) != 0) {
            std::fprintf(stderr, "offset %zu: %02x -> %02x\n", i, before[i], host.userlog[i]);
            Fault("a byte of the host changed");
        }
    return 0;
}
