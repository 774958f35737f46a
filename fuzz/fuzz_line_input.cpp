// Arbitrary caller bytes through key decoding and both line input modes: the
// editor must end every line in a defined state with its buffers in bounds.
//
// Input: byte 0 chooses the line (bit 0: the local console, whose bytes pass
// through the PC keyboard decoding first, as a terminal's would) and the plain
// mode's maximum length (the rest); then groups of one timing byte and up to
// eight bytes, each timing bit saying whether that byte comes only after the
// wait for the rest of a sequence has run out. When bit 7 is set and the
// group's first byte is below 0x04, that byte picks the next routine instead
// (GetKey, command line, plain line, number entry); without such picks the
// routines take turns.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "module/module.h"
#include "module/module_session.h"
#include "platform/host/header_writer.h"
#include "platform/host/host_memory_map.h"
#include "platform/term/pc_keyboard.h"
#include "support/quiet_host.h"
#include "termio/input_state.h"
#include "termio/keys.h"
#include "termio/line_input.h"
#include "termio/number_entry.h"

namespace {

using namespace kesto;

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Key {
    uint16_t code;
    uint32_t atTick;
};

class FuzzHost : public testing::QuietHost {
public:
    std::deque<Key> keys;
    uint32_t now = 0;
    uint16_t timer = 0;

    void WaitForEvent(EventCode) override {
        uint32_t deadline = now + timer;
        if (!keys.empty() && keys.front().atTick < deadline) {
            if (keys.front().atTick > now) now = keys.front().atTick;
            return;
        }
        now = deadline;
    }
    uint16_t ReadKey() override {
        if (keys.empty()) throw LineDropped{};
        Key key = keys.front();
        keys.pop_front();
        if (key.atTick > now) now = key.atTick;
        return key.code;
    }
    std::optional<uint8_t> PeekKey() override {
        if (keys.empty() || keys.front().atTick > now) return std::nullopt;
        return static_cast<uint8_t>(keys.front().code);
    }
    void PrintHostText(const uint8_t* text) override { CheckText(text); }
    void PrintText(const uint8_t* text) override { CheckText(text); }
    void SetTimer(uint16_t count) override { timer = count; }
    void DosCall(DosRegisters& regs) override { regs.carry = true; }

private:
    // Every piece the module hands over ends within a short distance.
    static void CheckText(const uint8_t* text) {
        size_t n = 0;
        while (text[n] != 0x00 && text[n] != 0x80) Check(++n < 64);
    }
};

struct World {
    host::HostSettings settings;
    HostMemory memory;
    host::HostMemoryMap map{memory, settings};
    Module module{memory, map.ModuleSegment()};
    std::vector<uint8_t> udata = std::vector<uint8_t>(header::kUdataSize);
    World() { host::WriteServiceSlots(memory, map, settings); }
};

void CheckInvariants(const InputState& in) {
    Check(in.lineLength <= in.maxLength);
    if (in.commandMode) Check(in.lineLength <= kCommandLineLength);
    for (size_t i = in.lineLength; i < sizeof in.lineBuffer; ++i) Check(in.lineBuffer[i] == ' ');
    Check(in.templateText[kTemplateLength] == 0);
    Check(in.templatePos <= kTemplateLength);
    Check(in.insertMode <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    if (size == 0) return 0;
    std::memset(world->udata.data(), 0, world->udata.size());
    LineState& state = *reinterpret_cast<LineState*>(world->udata.data());
    uint8_t line = (data[0] & 1) ? 0 : 1;
    uint8_t plainMax = static_cast<uint8_t>(data[0] | 1);
    host::WriteLineValues(world->memory, world->map, world->settings, line);

    FuzzHost host;
    std::vector<uint8_t> routines;
    uint32_t tick = 0;
    term::PcKeyboard keyboard;
    auto drain = [&] {
        while (auto key = keyboard.Pop()) {
            // A character, or 0 and a scan code.
            Check(*key < 0x100 || (*key & 0xFF) == 0);
            host.keys.push_back(Key{*key, tick});
        }
    };
    for (size_t i = 1; i < size;) {
        uint8_t timing = data[i++];
        for (int bit = 0; bit < 8 && i < size; ++bit) {
            uint8_t byte = data[i++];
            if ((timing & 0x80) && byte < 0x04 && bit == 0) {
                routines.push_back(byte);
                continue;
            }
            bool pause = (timing & (1u << bit)) != 0;
            if (pause) tick += 100;
            if (line != 0) {
                host.keys.push_back(Key{byte, tick});
                continue;
            }
            if (pause) keyboard.Timeout();
            keyboard.Add(byte);
            drain();
        }
    }
    keyboard.Timeout();
    drain();

    ModuleSession s = SessionFor(host, world->memory, world->module.Shared(), world->udata, world->map.ModuleSegment());
    s.output.session = &s;
    size_t next = 0;
    bool lineStarted = false;  // the buffers are set up by the first line input
    try {
        for (;;) {
            uint8_t routine = next < routines.size() ? routines[next++] : static_cast<uint8_t>(next++ % 4);
            switch (routine) {
                case 0: GetKey(s); break;
                case 1:
                    lineStarted = true;
                    if (auto length = InputCommandLine(s)) Check(*length == state.input.lineLength);
                    break;
                case 2:
                    lineStarted = true;
                    Check(InputLine(s, plainMax) == state.input.lineLength);
                    break;
                default: ReadNumber(s); break;
            }
            if (lineStarted) CheckInvariants(state.input);
        }
    } catch (const LineDropped&) {
    }
    if (lineStarted) CheckInvariants(state.input);
    Check(world->memory.OutOfBoundsCount() == 0);
    return 0;
}
