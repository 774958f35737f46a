// A single-line host for module unit tests: scripted keys on a virtual clock,
// every printed piece recorded with its terminator, and DOS calls handed to a
// handler of the test's choice (or to a real DOS stand-in over temp folders).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host_services.h"
#include "module/module.h"

namespace kesto::testing {

struct Piece {
    std::string text;        // without its terminator
    uint8_t terminator = 0;  // 0x00 or 0x80
    bool fromHost = false;   // printed with PrintHostText
};

class FakeHost : public HostServices {
public:
    // Keys typed at a moment of the virtual clock (1/100 s).
    void Type(std::string_view bytes, uint32_t atTick = 0);
    void TypeKey(uint16_t key, uint32_t atTick = 0);  // a local-console key code
    // Keys that arrive while the next text is being printed.
    void TypeDuringOutput(std::string_view bytes);

    // Everything printed, in order.
    const std::vector<Piece>& Pieces() const { return pieces_; }
    // What the terminal shows: pieces joined, with a "\r" after each piece
    // that ends its output line; host texts included.
    std::string Output() const;
    void ClearOutput() { pieces_.clear(); }
    uint32_t Now() const { return now_; }
    size_t KeysLeft() const { return keys_.size(); }

    // Seams a test may set.
    std::function<void(DosRegisters&)> dos;
    std::function<bool(uint16_t, const uint8_t*)> hostFunction;
    std::function<LineControlResult(LineControlOp, uint8_t, uint8_t)> lineControl;
    std::function<bool(PrinterOp, uint8_t, const uint8_t*)> printer;
    std::function<uint8_t*(uint8_t)> otherLineData;  // SwitchLineContext to another line
    // Where PrintText offers typed keys (set by tests of the interruption).
    Module* module = nullptr;
    std::span<uint8_t> udata;
    uint8_t ownLine = 0;

    // The stored settings block kept across invocations.
    std::vector<uint8_t> storedBlock;
    std::vector<std::string> logLines;
    std::vector<uint8_t> terminalModes;
    int endOutputHookCalls = 0;

    // HostServices
    void WaitForEvent(EventCode condition) override;
    void Yield() override;
    uint16_t ReadKey() override;
    std::optional<uint8_t> PeekKey() override;
    void PrintHostText(const uint8_t* text) override;
    void PrintText(const uint8_t* text) override;
    void EndOutputHook() override { ++endOutputHookCalls; }
    uint8_t* SwitchLineContext(uint8_t line) override;
    void SetTimer(uint16_t count) override { timer_ = count; }
    void SetTerminalMode(uint8_t mode) override { terminalModes.push_back(mode); }
    void DosCall(DosRegisters& regs) override;
    bool RunHostFunction(uint16_t function, const uint8_t* parameter) override;
    bool UserDataStore(UserDataOp op, uint8_t moduleId, uint8_t* buffer) override;
    bool MapLineContext(uint16_t, uint16_t, uint16_t) override { return true; }
    uint16_t HostRequest(HostRequestCode code, uint16_t value, uint8_t* buffer) override;
    LineControlResult LineControl(LineControlOp op, uint8_t line, uint8_t character) override;
    bool Printer(PrinterOp op, uint8_t number, const uint8_t* text) override;
    IndexResult IndexUserName(const uint8_t*, uint16_t proposed) override { return {false, proposed}; }

private:
    struct Key {
        uint16_t code;
        uint32_t atTick;
    };
    void Record(const uint8_t* text, bool fromHost);
    bool KeyReady() const { return !keys_.empty() && keys_.front().atTick <= now_; }

    std::deque<Key> keys_;
    std::string duringOutput_;
    std::vector<Piece> pieces_;
    uint32_t now_ = 0;
    uint16_t timer_ = 0;
};

}  // namespace kesto::testing
