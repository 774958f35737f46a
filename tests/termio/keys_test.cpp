/*
 * Checks how incoming bytes become key codes and how those codes are filtered or folded for
 * editing. Input is queued on the fake host with an arrival time on its virtual clock, because the
 * same bytes can mean one key or several depending on the gaps between them. GetKey is tested on a
 * remote line, where sequences and 0 pairs are decoded, and on the local console, where keys
 * arrive complete. GetCharacter is then checked on a mixed stream, and FoldEditorKey on plain
 * codes without a session.
 */
#include "termio/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_session.h"

namespace kesto {
namespace {

using namespace keys;

// Bytes that arrive at a moment of the virtual clock; GetKey waits 40 units
// for the rest of a sequence.
struct Arrival {
    std::string bytes;
    uint32_t atTick;
};

struct EscapeCase {
    const char* name;
    std::vector<Arrival> typed;
    std::vector<KeyCode> keys;  // what successive GetKey calls give
};

// The wait starts afresh with each byte: ESC at 0, [ at 30 and A at 60 still make Up, although A
// comes more than 40 units after ESC. When a sequence fails after its second byte, that byte is
// dropped and the last one stays for the next call, so ESC [ Z reads as ESC and Z.
const EscapeCase kEscapeCases[] = {
    {"ESC [ A is Up", {{"\x1b[A", 0}}, {kUp}},
    {"ESC A is Up too",
     {{"\x1b"
       "A",
       0}},
     {kUp}},
    {"ESC [ B C D", {{"\x1b[B\x1b[C\x1b[D", 0}}, {kDown, kRight, kLeft}},
    {"ESC [ H and K are Home and End", {{"\x1b[H\x1b[K", 0}}, {kHome, kEnd}},
    {"ESC [ P..S are F1..F4", {{"\x1b[P\x1b[Q\x1b[R\x1b[S", 0}}, {kF1, kF2, kF3, kF4}},
    {"ESC [ t u q r p M are F5..F10", {{"\x1b[t\x1b[u\x1b[q\x1b[r\x1b[p\x1b[M", 0}}, {kF5, kF6, kF7, kF8, kF9, kF10}},
    {"ESC O P is F1", {{"\x1bOP", 0}}, {kF1}},
    {"ESC O O is F1 too", {{"\x1bOO", 0}}, {kF1}},
    {"ESC O R is F2", {{"\x1bOR", 0}}, {kF2}},
    {"ESC O w x S are F3 F4 F4", {{"\x1bOw\x1bOx\x1bOS", 0}}, {kF3, kF4, kF4}},
    {"ESC ? P is F1", {{"\x1b?P", 0}}, {kF1}},
    {"ESC ? M is F10", {{"\x1b?M", 0}}, {kF10}},
    {"letters match exactly: ESC [ a is ESC then a", {{"\x1b[a", 0}}, {kEsc, 'a'}},
    {"ESC alone is ESC", {{"\x1b", 0}, {"x", 100}}, {kEsc, 'x'}},
    {"ESC z is ESC, and z stays for the next key", {{"\x1bz", 0}}, {kEsc, 'z'}},
    {"ESC [ and nothing is ESC; the [ is lost", {{"\x1b[", 0}, {"q", 100}}, {kEsc, 'q'}},
    {"ESC O and nothing is ESC", {{"\x1bO", 0}, {"P", 100}}, {kEsc, 'P'}},
    {"ESC [ Z is ESC, then Z", {{"\x1b[Z", 0}}, {kEsc, 'Z'}},
    {"ESC O A is not in its table", {{"\x1bOA", 0}}, {kEsc, 'A'}},
    {"a sequence arriving within the wait", {{"\x1b", 0}, {"[", 30}, {"A", 60}}, {kUp}},
    {"ESC ESC [ A is ESC, then Up", {{"\x1b\x1b[A", 0}}, {kEsc, kUp}},
    {"remote 0 then 0x49 is PgUp", {{std::string("\0\x49", 2), 0}}, {kPgUp}},
    {"remote lone 0 is dropped", {{std::string("\0", 1), 0}, {"a", 100}}, {'a'}},
    {"remote 0 then 0 is scan code 0", {{std::string("\0\0", 2), 0}}, {0x0000}},
    {"high characters are ordinary keys", {{"\xe9\x80\xff", 0}}, {0xE9, 0x80, 0xFF}},
};

TEST(GetKey, DecodesEscapeSequencesAndScanCodes) {
    for (const EscapeCase& row : kEscapeCases) {
        SCOPED_TRACE(row.name);
        testing::TestSession t;
        for (const Arrival& a : row.typed) t.host().Type(a.bytes, a.atTick);
        for (KeyCode expected : row.keys) EXPECT_EQ(GetKey(t.session()), expected);
        // Nothing may be left over, or a row could pass while part of its sequence was still
        // waiting to be read as another key.
        EXPECT_EQ(t.host().KeysLeft(), 0u);
    }
}

TEST(GetKey, LocalConsoleGivesScanCodesAsTheyCome) {
    testing::TestSession t({}, 0);
    t.host().TypeKey(0x5300);  // Del
    // The scan code is the high byte and the character the low one. A key with a character loses
    // its scan code, so 0x1E61 reads as 0x61, while 0x5300 has a low byte of 0 and stays whole.
    t.host().TypeKey(0x1E61);  // "a" with its scan code
    t.host().Type(std::string("\0", 1));
    KeyCode del = GetKey(t.session());
    EXPECT_EQ(del, kDel);
    EXPECT_TRUE(IsExtended(del));
    EXPECT_EQ(GetKey(t.session()), 0x61);
    // On the local console a 0 is a key of its own, never the start of a pair.
    EXPECT_EQ(GetKey(t.session()), 0x0000);
}

TEST(GetKey, RemoteNulFloodEndsAsPairs) {
    testing::TestSession t;
    // 1,001 zeros make 500 pairs, each read as scan code 0, and one is left without a partner. The
    // k comes at 500, far beyond the wait, so it can't complete that pair.
    t.host().Type(std::string(1001, '\0'));
    t.host().Type("k", 500);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(GetKey(t.session()), 0x0000);
    // The odd 0 waited in vain and was dropped.
    EXPECT_EQ(GetKey(t.session()), 'k');
}

struct FoldCase {
    const char* name;
    KeyCode key;
    KeyCode folded;
};

// Folding fills the low byte with a control character and keeps the scan code above it: Del,
// 0x5300, becomes 0x5307. An arrow key thus still differs from the typed control character, as
// Left's 0x4B0F does from Ctrl-O's 0x0F.
const FoldCase kFoldCases[] = {
    {"Left", kLeft, 0x4B0F},        {"Right", kRight, 0x4D04},        {"Up", kUp, 0x4805},
    {"Down", kDown, 0x5018},        {"Home", kHome, 0x4717},          {"End", kEnd, 0x4F10},
    {"PgUp", kPgUp, 0x4912},        {"PgDn", kPgDn, 0x5103},          {"Ins", kIns, 0x5216},
    {"Del", kDel, 0x5307},          {"Ctrl-Left", kCtrlLeft, 0x7301}, {"Ctrl-Right", kCtrlRight, 0x7406},
    {"Ctrl-End", kCtrlEnd, 0x750B}, {"F1 stays", kF1, kF1},           {"a stays", 'a', 'a'},
    {"Ctrl-O stays", 0x0F, 0x0F},
};

TEST(GetCharacter, PassesOverCursorAndFunctionKeys) {
    testing::TestSession t;
    // The length of 10 is needed because the string contains a 0, where a plain literal would end.
    // The ; is 0x3B, the scan code of F1.
    t.host().Type(std::string("\x1b[A\0;x\x1b[B\r", 10));  // Up, F1 as 0 and its scan code, x, Down, CR
    EXPECT_EQ(GetCharacter(t.session()), 'x');
    EXPECT_EQ(GetCharacter(t.session()), '\r');
    EXPECT_EQ(t.host().KeysLeft(), 0u);
}

TEST(FoldEditorKey, CursorKeysBecomeControlCharacters) {
    for (const FoldCase& row : kFoldCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FoldEditorKey(row.key), row.folded);
    }
}

}  // namespace
}  // namespace kesto
