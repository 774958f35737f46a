#include "platform/term/key_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/text_encoder.h"
#include "support/test_session.h"
#include "termio/keys.h"

namespace kesto {
namespace {

using term::KeyTranslation;

std::string Translate(const std::string& typed) {
    std::vector<uint8_t> out;
    term::TranslateKeys(KeyTranslation::Pc, {reinterpret_cast<const uint8_t*>(typed.data()), typed.size()}, out);
    return {out.begin(), out.end()};
}

// What the module's GetKey gives on a remote line for these bytes.
KeyCode KeyTheModuleReads(const std::string& bytes) {
    testing::TestSession t;
    t.host().Type(bytes);
    KeyCode key = GetKey(t.session());
    EXPECT_EQ(t.host().KeysLeft(), 0u) << "bytes left after the key";
    return key;
}

struct KeyCase {
    const char* sequence;
    KeyCode key;
};

constexpr KeyCode Scan(uint8_t code) { return keys::Extended(code); }

// Every key of xterm and the linux console, with and without modifiers (the
// xterm modifier parameter: 2 Shift, 3 Alt, 5 Ctrl).
const KeyCase kKeys[] = {
    // Cursor keys, normal and application mode, with modifiers.
    {"\x1b[A", keys::kUp},
    {"\x1b[B", keys::kDown},
    {"\x1b[C", keys::kRight},
    {"\x1b[D", keys::kLeft},
    {"\x1bOA", keys::kUp},
    {"\x1bOB", keys::kDown},
    {"\x1bOC", keys::kRight},
    {"\x1bOD", keys::kLeft},
    {"\x1b[1;2A", keys::kUp},
    {"\x1b[1;3B", keys::kDown},
    {"\x1b[1;5C", keys::kCtrlRight},
    {"\x1b[1;5D", keys::kCtrlLeft},
    // Home and End in their xterm, application and linux console forms.
    {"\x1b[H", keys::kHome},
    {"\x1b[F", keys::kEnd},
    {"\x1bOH", keys::kHome},
    {"\x1bOF", keys::kEnd},
    {"\x1b[1~", keys::kHome},
    {"\x1b[4~", keys::kEnd},
    {"\x1b[7~", keys::kHome},
    {"\x1b[8~", keys::kEnd},
    {"\x1b[1;5H", Scan(0x77)},
    {"\x1b[1;5F", keys::kCtrlEnd},
    {"\x1b[4;5~", keys::kCtrlEnd},
    // The editing block.
    {"\x1b[2~", keys::kIns},
    {"\x1b[3~", keys::kDel},
    {"\x1b[5~", keys::kPgUp},
    {"\x1b[6~", keys::kPgDn},
    {"\x1b[5;5~", Scan(0x84)},
    {"\x1b[6;5~", Scan(0x76)},
    {"\x1b[3;2~", keys::kDel},
    // F1 to F4: xterm's SS3 forms, the old CSI n ~ forms, the linux console's.
    {"\x1bOP", keys::kF1},
    {"\x1bOQ", keys::kF2},
    {"\x1bOR", keys::kF3},
    {"\x1bOS", keys::kF4},
    {"\x1b[11~", keys::kF1},
    {"\x1b[12~", keys::kF2},
    {"\x1b[13~", keys::kF3},
    {"\x1b[14~", keys::kF4},
    {"\x1b[[A", keys::kF1},
    {"\x1b[[B", keys::kF2},
    {"\x1b[[C", keys::kF3},
    {"\x1b[[D", keys::kF4},
    {"\x1b[[E", keys::kF5},
    // F5 to F10.
    {"\x1b[15~", keys::kF5},
    {"\x1b[17~", keys::kF6},
    {"\x1b[18~", keys::kF7},
    {"\x1b[19~", keys::kF8},
    {"\x1b[20~", keys::kF9},
    {"\x1b[21~", keys::kF10},
    // Modified function keys: Shift, Ctrl and Alt take the PC's own codes.
    {"\x1b[1;2P", Scan(0x54)},
    {"\x1b[1;5Q", Scan(0x5F)},
    {"\x1b[1;3R", Scan(0x6A)},
    {"\x1bO5S", Scan(0x61)},
    {"\x1b[15;2~", Scan(0x58)},
    {"\x1b[17;5~", Scan(0x63)},
    {"\x1b[21;3~", Scan(0x71)},
    // Backspace as modern terminals send it, and as BBS terminals do.
    {"\x7f", keys::kBackspace},
    {"\x08", keys::kBackspace},
};

TEST(KeyTranslation, EveryXtermAndLinuxConsoleKeyReachesTheModule) {
    for (const KeyCase& row : kKeys) {
        SCOPED_TRACE(::testing::PrintToString(std::string(row.sequence)));
        EXPECT_EQ(KeyTheModuleReads(Translate(row.sequence)), row.key);
    }
}

struct PassCase {
    const char* name;
    std::string typed;
    std::string passed;
};

TEST(KeyTranslation, WhatIsNoKeyPassesUnchanged) {
    const PassCase cases[] = {
        {"a lone ESC", "\x1b", "\x1b"},
        {"ESC and a letter", "\x1bq", "\x1bq"},
        {"an unfinished sequence at the end", "\x1b[1;", "\x1b[1;"},
        {"an unknown sequence", "\x1b[99~x", "\x1b[99~x"},
        {"a cursor position report", "\x1b[24;80R", "\x1b[24;80R"},
        {"a private mode sequence", "\x1b[?1h", "\x1b[?1h"},
        {"ESC ESC and a key", "\x1b\x1b[A", std::string("\x1b\0\x48", 3)},
        {"text around a key", "ab\x1b[5~c",
         std::string("ab\0\x49"
                     "c",
                     5)},
        {"a high byte", "\x1b[\x80", "\x1b[\x80"},
    };
    for (const PassCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Translate(row.typed), row.passed);
    }
}

TEST(KeyTranslation, BbsTerminalsGetTheirBytesAsTyped) {
    const std::string typed = "\x7f\x1b[5~";
    std::vector<uint8_t> out;
    term::TranslateKeys(term::KeyTranslationFor(term::Charset::Cp437),
                        {reinterpret_cast<const uint8_t*>(typed.data()), typed.size()}, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), typed);
}

TEST(ScreenClear, FormFeedBecomesAnsiClearWhereTheTerminalNeedsIt) {
    const std::string text = "a\fb\f";
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    for (term::Charset charset : {term::Charset::Utf8, term::Charset::Cp437}) {
        ByteBuffer out;
        term::AppendEncodedText(bytes, {.charset = charset, .clear = term::ScreenClearFor(charset)}, out);
        EXPECT_EQ(std::string(out.data(), out.data() + out.size()),
                  charset == term::Charset::Utf8 ? "a\x1b[2J\x1b[Hb\x1b[2J\x1b[H" : text);
    }
}

}  // namespace
}  // namespace kesto
