/*
 * Feeds raw terminal bytes to PcKeyboard and compares the keys that come out with those of a PC
 * keyboard. Bytes go in one at a time through Add, which holds back an unfinished escape sequence;
 * finished keys wait until Pop takes them in order. Decode runs this path for the two table tests,
 * with Timeout as the other way to close a sequence, and the last test watches Pending and Empty
 * along the way.
 */
#include "platform/term/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kesto::term {
namespace {

// Keys without a character carry their scan code in the high byte and 0 in the low one: Scan(0x48)
// is 0x4800, which cannot be confused with the character 'H', 0x48.
constexpr PcKeyboard::Key Scan(uint8_t code) { return static_cast<PcKeyboard::Key>(code << 8); }

std::vector<PcKeyboard::Key> Decode(const std::string& bytes, bool timeoutAtEnd = false) {
    PcKeyboard keyboard;
    // char may be signed; the cast makes \xff the byte 0xFF, not a negative number.
    for (char c : bytes) keyboard.Add(static_cast<uint8_t>(c));
    if (timeoutAtEnd) keyboard.Timeout();
    std::vector<PcKeyboard::Key> keys;
    while (auto key = keyboard.Pop()) keys.push_back(*key);
    return keys;
}

struct SequenceCase {
    const char* name;
    std::string bytes;
    std::vector<PcKeyboard::Key> keys;
};

TEST(PcKeyboard, TerminalSequencesBecomeScanCodes) {
    // The number after a semicolon is the modifier: 2 is Shift, 3 Alt, 5 Ctrl. So 1;5D gives 0x73
    // where plain D gives 0x4B. A complete but unknown sequence yields nothing, whereas bytes that
    // turn out to start none are handed on, as ESC and q are.
    const SequenceCase cases[] = {
        {"CSI A B C D", "\x1b[A\x1b[B\x1b[C\x1b[D", {Scan(0x48), Scan(0x50), Scan(0x4D), Scan(0x4B)}},
        {"SS3 arrows (application mode)", "\x1bOA\x1bOD", {Scan(0x48), Scan(0x4B)}},
        {"xterm Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", {Scan(0x47), Scan(0x4F), Scan(0x47), Scan(0x4F)}},
        {"linux console Home End", "\x1b[1~\x1b[4~", {Scan(0x47), Scan(0x4F)}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Scan(0x52), Scan(0x53), Scan(0x49), Scan(0x51)}},
        {"SS3 P..S are F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Scan(0x3B), Scan(0x3C), Scan(0x3D), Scan(0x3E)}},
        {"CSI 11~..15~ are F1..F5", "\x1b[11~\x1b[15~", {Scan(0x3B), Scan(0x3F)}},
        {"linux console CSI [ A..E are F1..F5", "\x1b[[A\x1b[[E", {Scan(0x3B), Scan(0x3F)}},
        {"CSI 17~..21~ are F6..F10",
         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {Scan(0x40), Scan(0x41), Scan(0x42), Scan(0x43), Scan(0x44)}},
        {"Ctrl-Left Ctrl-Right Ctrl-End", "\x1b[1;5D\x1b[1;5C\x1b[1;5F", {Scan(0x73), Scan(0x74), Scan(0x75)}},
        {"rxvt Ctrl arrows", "\x1bOd\x1bOc", {Scan(0x73), Scan(0x74)}},
        {"Ctrl-PgUp Ctrl-Home", "\x1b[5;5~\x1b[1;5H", {Scan(0x84), Scan(0x77)}},
        {"Shift-Up is Up", "\x1b[1;2A", {Scan(0x48)}},
        {"Shift-F1 Ctrl-F5 Alt-F10", "\x1b[1;2P\x1b[15;5~\x1b[21;3~", {Scan(0x54), Scan(0x62), Scan(0x71)}},
        {"ordinary characters pass", "ab\r\x03\x80\xff", {'a', 'b', '\r', 0x03, 0x80, 0xFF}},
        {"DEL is the PC's Backspace", "\x7f", {0x08}},
        {"unknown sequences are dropped", "\x1b[99~x\x1b[?1h\x1b[200~y", {'x', 'y'}},
        {"an overlong sequence is dropped", "\x1b[" + std::string(100, '1') + "~z", {'z'}},
        {"ESC and a key that starts no sequence", "\x1bq", {0x1B, 'q'}},
        {"ESC ESC", "\x1b\x1b[A", {0x1B, Scan(0x48)}},
        {"a control byte breaks a sequence off", "\x1b[1\rA", {'\r', 'A'}},
    };
    for (const SequenceCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Decode(row.bytes), row.keys);
    }
}

TEST(PcKeyboard, TimeoutEndsWhatWasTyped) {
    const SequenceCase cases[] = {
        {"a lone ESC is ESC", "\x1b", {0x1B}},
        {"ESC [ is the two characters", "\x1b[", {0x1B, '['}},
        {"ESC O is the two characters", "\x1bO", {0x1B, 'O'}},
        {"an unfinished parameter", "\x1b[1;", {0x1B, '[', '1', ';'}},
    };
    for (const SequenceCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Without the timeout these rows would yield no keys, since their bytes are still held as
        // the start of a sequence.
        EXPECT_EQ(Decode(row.bytes, true), row.keys);
    }
}

TEST(PcKeyboard, PendingUntilTheSequenceEnds) {
    PcKeyboard keyboard;
    EXPECT_FALSE(keyboard.Pending());
    keyboard.Add(0x1B);
    EXPECT_TRUE(keyboard.Pending());
    // The ESC is held but is not a key yet, as it may still open a sequence.
    EXPECT_TRUE(keyboard.Empty());
    keyboard.Add('[');
    keyboard.Add('A');
    EXPECT_FALSE(keyboard.Pending());
    EXPECT_EQ(keyboard.Pop(), Scan(0x48));
    // A timeout with nothing pending gives nothing.
    keyboard.Timeout();
    EXPECT_TRUE(keyboard.Empty());
}

}  // namespace
}  // namespace kesto::term
