// EDIT through the shell against the real DOS stand-in: keys typed one
// moment after another (so ESC and the key after it stay two keys), and
// what the terminal received rendered through a terminal emulator.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell_fixture.h"
#include "support/terminal_screen.h"

namespace kesto::testing {

// Keys as a remote ANSI terminal sends them.
namespace key {
inline constexpr char kUp[] = "\x1b[A";
inline constexpr char kDown[] = "\x1b[B";
inline constexpr char kRight[] = "\x1b[C";
inline constexpr char kLeft[] = "\x1b[D";
inline constexpr char kHome[] = "\x1b[H";
inline constexpr char kEnd[] = "\x1b[K";
inline constexpr char kEsc[] = "\x1b";
inline constexpr std::string_view kIns{"\x00\x52", 2};  // 0 and the PC scan code
}  // namespace key

class EditorFixture : public ShellFixture {
protected:
    EditorFixture();
    // A sysop's shell whose EDIT starts this build's editor.
    void SetUp() override;

    // Each key (its bytes) arrives at its own moment, after those typed before.
    void Keys(std::initializer_list<std::string_view> keys);
    // Each character of text as a key of its own.
    void Typing(std::string_view text);
    // The shell's EDIT with these arguments; the keys must end the editor.
    void Edit(std::string_view arguments);
    // Everything the terminal received since the last Forget, as bytes.
    std::string Sent() const;
    void Forget() { Ts().host().ClearOutput(); }
    // The screen as the terminal shows it after everything received.
    std::vector<std::string> Screen();
    TerminalScreen& Terminal() { return terminal_; }
    std::string ReadC(std::string_view name) const;

    // A row of the expected screen: texts placed at their columns.
    static std::string Place(std::initializer_list<std::pair<int, std::string_view>> parts);
    // The 80x24 picture of the editor on a text: bars, text rows, the rest blank.
    static std::vector<std::string> Picture(std::string_view name, std::initializer_list<std::string> rows,
                                            int lineNumber = 1, bool insert = true);

private:
    uint32_t nextTick_ = 10;
    TerminalScreen terminal_;
    size_t fed_ = 0;
};

}  // namespace kesto::testing
