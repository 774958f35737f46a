// The character set each line gets, from its terminal type and the setting.
#include "platform/term/charset.h"

#include <gtest/gtest.h>

#include "term/telnet_bytes.h"

namespace kesto::term {
namespace {

using testing::Bytes;
using testing::Text;

// Letter case must not matter, and a name that is empty or unknown gets UTF-8.
TEST(Charset, TerminalTypeChoosesTheCharacterSet) {
    struct Row {
        const char* type;
        Charset charset;
    };
    // pcansi and scoansi get CP437 but xansi does not, so looking for "ansi" anywhere in the name,
    // or at its end, would not pass.
    const Row rows[] = {
        {"ansi", Charset::Cp437},
        {"ANSI", Charset::Cp437},
        {"ansi-bbs", Charset::Cp437},
        {"syncterm", Charset::Cp437},
        {"SyncTERM", Charset::Cp437},
        {"pcansi", Charset::Cp437},
        {"scoansi", Charset::Cp437},
        {"IBM-PC", Charset::Cp437},
        {"xterm", Charset::Utf8},
        {"XTERM-256COLOR", Charset::Utf8},
        {"linux", Charset::Utf8},
        {"screen.xterm-256color", Charset::Utf8},
        {"tmux-256color", Charset::Utf8},
        {"vt100", Charset::Utf8},
        {"VT220", Charset::Utf8},
        {"DEC-VT100", Charset::Utf8},
        {"rxvt-unicode", Charset::Utf8},
        {"some-new-terminal", Charset::Utf8},
        {"", Charset::Utf8},
        {"xansi", Charset::Utf8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(CharsetForTerminalType(row.type), row.charset);
    }
}

// The type counts only under Auto: a forced setting gives xterm CP437 and syncterm UTF-8.
TEST(Charset, SettingOverridesTheTerminalType) {
    struct Row {
        const char* name;
        CharsetSetting setting;
        // No value means the terminal never told its type, which Auto treats like an unknown name.
        std::optional<std::string_view> type;
        Charset charset;
    };
    const Row rows[] = {
        {"auto, BBS terminal", CharsetSetting::Auto, "ansi-bbs", Charset::Cp437},
        {"auto, modern terminal", CharsetSetting::Auto, "xterm", Charset::Utf8},
        {"auto, type never told", CharsetSetting::Auto, std::nullopt, Charset::Utf8},
        {"forced CP437", CharsetSetting::Cp437, "xterm", Charset::Cp437},
        {"forced CP437, type never told", CharsetSetting::Cp437, std::nullopt, Charset::Cp437},
        {"forced UTF-8", CharsetSetting::Utf8, "syncterm", Charset::Utf8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChooseCharset(row.setting, row.type), row.charset);
    }
}

// An empty name is not read as auto. It gives no value, just as an unknown name does, so a caller
// can tell a bad setting from a chosen one.
TEST(Charset, SettingIsReadFromItsName) {
    EXPECT_EQ(ParseCharsetSetting("auto"), CharsetSetting::Auto);
    EXPECT_EQ(ParseCharsetSetting("CP437"), CharsetSetting::Cp437);
    EXPECT_EQ(ParseCharsetSetting("utf-8"), CharsetSetting::Utf8);
    EXPECT_EQ(ParseCharsetSetting("UTF8"), CharsetSetting::Utf8);
    EXPECT_EQ(ParseCharsetSetting("latin1"), std::nullopt);
    EXPECT_EQ(ParseCharsetSetting(""), std::nullopt);
}

// Neither byte is valid UTF-8 here: 0x82 only continues a sequence and 0xFF never occurs. A
// decoder on this line would lose both keys.
TEST(LineCharset, Cp437LineTakesKeysRaw) {
    LineCharset line(Charset::Cp437);
    Bytes keys;
    line.FromTerminal(Text("\x82\xff"), keys);
    EXPECT_EQ(keys, Text("\x82\xff"));
}

// C3 A9 is e acute, 0x82 in CP437. The first call has to hold C3 back, and the second completes
// the character before it passes the exclamation mark.
TEST(LineCharset, Utf8LineTranslatesKeys) {
    LineCharset line(Charset::Utf8);
    Bytes keys;
    line.FromTerminal(Text("\xc3"), keys);
    line.FromTerminal(Text("\xa9!"), keys);
    EXPECT_EQ(keys, Text("\x82!"));
}

}  // namespace
}  // namespace kesto::term
