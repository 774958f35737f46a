/*
 * Plays the host for one line without real waiting: keys sit in a queue with arrival ticks, and
 * the clock moves only when the module waits or reads a key. Printed text is stored piece by piece
 * and joined on request. DOS, printer and similar calls go to callbacks a test may set, with a
 * fixed answer when none is set. Keys must be queued in tick order, since only the front one is
 * examined.
 */
#include "support/fake_host.h"

#include <cstring>

#include "frame/module_header.h"

namespace kesto::testing {

void FakeHost::Type(std::string_view bytes, uint32_t atTick) {
    for (char c : bytes) keys_.push_back(Key{static_cast<uint8_t>(c), atTick});
}

void FakeHost::TypeKey(uint16_t key, uint32_t atTick) { keys_.push_back(Key{key, atTick}); }

void FakeHost::TypeDuringOutput(std::string_view bytes) { duringOutput_ += bytes; }

// A piece ended by 0x80 leaves its line open: `ab` with 0x80, then `cd` with 0x00, gives `abcd\r`.
std::string FakeHost::Output() const {
    std::string out;
    for (const Piece& p : pieces_) {
        out += p.text;
        if (p.terminator == 0x00) out += '\r';
    }
    return out;
}

// At tick 100 with a timer of 50, a key due at 120 stops the clock at 120; without one it jumps to
// 150. Conditions other than KeyOrTimer ignore keys.
void FakeHost::WaitForEvent(EventCode condition) {
    if (condition == EventCode::KeyOrTimer && KeyReady()) return;
    uint32_t deadline = now_ + timer_;
    if (condition == EventCode::KeyOrTimer && !keys_.empty() && keys_.front().atTick < deadline) {
        now_ = keys_.front().atTick;
        return;
    }
    now_ = deadline;
}

void FakeHost::Yield() {}

uint16_t FakeHost::ReadKey() {
    // An empty script counts as a hang-up, so a loop reading keys ends instead of running forever.
    if (keys_.empty()) throw LineDropped{};
    Key key = keys_.front();
    keys_.pop_front();
    if (key.atTick > now_) now_ = key.atTick;
    return key.code;
}

std::optional<uint8_t> FakeHost::PeekKey() {
    if (!KeyReady()) return std::nullopt;
    return static_cast<uint8_t>(keys_.front().code);
}

void FakeHost::Record(const uint8_t* text, bool fromHost) {
    Piece piece;
    piece.fromHost = fromHost;
    const uint8_t* p = text;
    while (*p != 0x00 && *p != 0x80) piece.text += static_cast<char>(*p++);
    piece.terminator = *p;
    pieces_.push_back(std::move(piece));
}

void FakeHost::PrintHostText(const uint8_t* text) { Record(text, true); }

void FakeHost::PrintText(const uint8_t* text) {
    Record(text, false);
    // Keys typed while this piece goes out are offered to the output callback.
    while (!duringOutput_.empty() && module != nullptr) {
        uint8_t key = static_cast<uint8_t>(duringOutput_.front());
        // Removed before the callback is asked, so a key is offered once even if Unwind does not
        // return here.
        duringOutput_.erase(0, 1);
        if (module->Memory().Word(FarPtr{header::kOutputCallback, module->ImageSegment()}) == 0) continue;
        if (!module->OutputCallback(udata, key)) module->Unwind(udata);
    }
}

uint8_t* FakeHost::SwitchLineContext(uint8_t line) {
    if (line == ownLine || !otherLineData) return nullptr;
    return otherLineData(line);
}

void FakeHost::DosCall(DosRegisters& regs) {
    if (dos) {
        dos(regs);
        return;
    }
    // Carry with AX = 1 is how DOS reports an invalid function.
    regs.carry = true;
    regs.ax = 1;
}

bool FakeHost::RunHostFunction(uint16_t function, const uint8_t* parameter) {
    return hostFunction ? hostFunction(function, parameter) : false;
}

// The buffer starts with a little-endian length word. Save keeps that word and the bytes it
// counts; the other operation reads it as capacity and copies the stored block, its own length
// word included, to offset 2, cut to fit.
bool FakeHost::UserDataStore(UserDataOp op, uint8_t, uint8_t* buffer) {
    if (op == UserDataOp::Save) {
        uint16_t n = static_cast<uint16_t>(buffer[0] | (buffer[1] << 8));
        storedBlock.assign(buffer, buffer + 2 + n);
        return true;
    }
    if (storedBlock.empty()) return false;
    uint16_t capacity = static_cast<uint16_t>(buffer[0] | (buffer[1] << 8));
    size_t copy = storedBlock.size() < capacity ? storedBlock.size() : capacity;
    std::memcpy(buffer + 2, storedBlock.data(), copy);
    return true;
}

uint16_t FakeHost::HostRequest(HostRequestCode code, uint16_t, uint8_t* buffer) {
    if (code == HostRequestCode::LogLine && buffer != nullptr) {
        logLines.emplace_back(reinterpret_cast<const char*>(buffer));
    }
    return 0;
}

LineControlResult FakeHost::LineControl(LineControlOp op, uint8_t line, uint8_t character) {
    return lineControl ? lineControl(op, line, character) : LineControlResult{};
}

bool FakeHost::Printer(PrinterOp op, uint8_t number, const uint8_t* text) {
    return printer ? printer(op, number, text) : false;
}

}  // namespace kesto::testing
