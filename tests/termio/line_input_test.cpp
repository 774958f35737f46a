/*
 * Checks line entry with DOS-style editing keys, where the previous command line serves as a
 * template for the next. Each test queues its keys first, ending in CR, Esc or a break, then calls
 * the input function and compares the length, the text in the session and the echoed output. The
 * line buffer and the template live in the session and outlast a call, so the order of calls
 * within a test matters. InputCommandLine is run with the full set of keys, InputLine with the
 * smaller set of plain mode.
 */
#include "termio/line_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_session.h"
#include "termio/input_state.h"
#include "termio/keys.h"

namespace kesto {
namespace {

using namespace keys;

std::string Text(const ShellSession& s) {
    std::span<const uint8_t> text = InputText(s);
    return std::string(text.begin(), text.end());
}

// Reads the template up to its 0, so a missing or misplaced terminator shows up as wrong text.
std::string Template(const IoSession& s) {
    return std::string(reinterpret_cast<const char*>(s.input.templateText.data()));
}

// Keys as a remote terminal sends them: an extended key as 0 and its scan code.
void TypeKeys(testing::FakeHost& host, const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys) {
        // The braced pair builds a string of two characters, so the leading 0 is really sent; it
        // tells the remote decoder that a scan code follows.
        if (IsExtended(key))
            host.Type(std::string{'\0', static_cast<char>(ScanCodeOf(key))});
        else
            host.TypeKey(key);
    }
}

// A session whose previous command line was DIR *.TXT.
struct AfterDir {
    testing::TestSession t;
    AfterDir() {
        t.host().Type("DIR *.TXT\r");
        // The length doesn't count the CR. A constructor can use EXPECT but not ASSERT, which
        // returns from the function it stands in.
        EXPECT_EQ(InputCommandLine(t.session()), 9);
        // Dropping the echo of the first line lets the tests compare just the output of their own
        // keys.
        t.host().ClearOutput();
    }
};

struct TemplateCase {
    const char* name;
    std::vector<KeyCode> keys;  // CR follows
    std::string text;
    std::string echo;  // without the final "\r"
};

// Most rows turn on the position in the template. A typed X moves it along, so F3 adds IR *.TXT;
// in insert mode it stays, so F3 adds the whole line. F4 and a dot move it from 0 to 5; a second
// one searches from 6, finds nothing, rings and stays at 5. F2 with D, which doesn't occur again
// after position 0, copies the rest without a bell.
const TemplateCase kTemplateCases[] = {
    {"F3 reproduces the line", {kF3}, "DIR *.TXT", "DIR *.TXT"},
    {"Up is F3", {kUp}, "DIR *.TXT", "DIR *.TXT"},
    {"F2 . copies up to the dot", {kF2, '.'}, "DIR *", "DIR *"},
    {"F4 . then F3 skips up to the dot", {kF4, '.', kF3}, ".TXT", ".TXT"},
    {"F4 . standing on the dot looks further", {kF4, '.', kF4, '.', kF3}, ".TXT", "\a.TXT"},
    {"Ctrl-G skips the first character", {kCtrlG, kF3}, "IR *.TXT", "IR *.TXT"},
    {"Del is Ctrl-G", {kDel, kF3}, "IR *.TXT", "IR *.TXT"},
    {"F1 and Right copy one each", {kF1, kRight, kF1}, "DIR", "DIR"},
    {"typing overwrites the template position", {'X', kF3}, "XIR *.TXT", "XIR *.TXT"},
    {"Ins inserts before the template", {kIns, 'X', 'Y', kF3}, "XYDIR *.TXT", "XYDIR *.TXT"},
    {"Ctrl-V toggles insert back off", {kCtrlV, 'X', kCtrlV, 'Y', kF3}, "XYIR *.TXT", "XYIR *.TXT"},
    {"Backspace moves the template back",
     {kF3, kBackspace, kBackspace, kBackspace, kF3},
     "DIR *.TXT",
     "DIR *.TXT\b\b\bTXT"},
    {"Left is Backspace", {'D', 'I', kLeft, kF3}, "DIR *.TXT", "DI\bIR *.TXT"},
    {"F2 then an arrow does nothing", {'A', kF2, kLeft}, "A", "A"},
    {"F2 with the character at the position copies through to the next", {kF2, 'D'}, "DIR *.TXT", "DIR *.TXT"},
    {"F4 with a character not in the template rings", {kF4, 'Q', kF3}, "DIR *.TXT", "\aDIR *.TXT"},
    {"F5 makes the typed text the template", {'E', 'C', 'H', 'O', kF5, kEsc, kF3}, "ECHO", "ECHO\b\b\b\bECHO"},
    {"F6 adds Ctrl-Z", {kF6}, "\x1a", "^Z"},
    {"an extended key not in the table rings", {kPgUp, kF10}, "", "\a\a"},
    {"DEL 0x7F is an ordinary character", {0x7F}, "\x7f", "\x7f"},
    {"control characters echo as ^X",
     {0x01, 'B'},
     "\x01"
     "B",
     "^AB"},
    {"Backspace over a control character backs two columns", {0x01, kBackspace}, "", "^A\b\b"},
};

TEST(InputCommandLine, TemplateKeysAfterDir) {
    for (const TemplateCase& row : kTemplateCases) {
        SCOPED_TRACE(row.name);
        // Each row needs a new session, since accepting a line replaces the template that the next
        // row counts on.
        AfterDir d;
        TypeKeys(d.t.host(), row.keys);
        d.t.host().Type("\r");
        std::optional<uint8_t> length = InputCommandLine(d.t.session());
        // A break gives no length at all, so this has to hold before the value is read.
        ASSERT_TRUE(length.has_value());
        EXPECT_EQ(*length, row.text.size());
        EXPECT_EQ(Text(d.t.session()), row.text);
        EXPECT_EQ(d.t.host().Output(), row.echo + "\r");
        EXPECT_EQ(d.t.host().KeysLeft(), 0u);
    }
}

TEST(InputCommandLine, EscCancelsTheLineAndKeepsTheTemplate) {
    AfterDir d;
    d.t.host().Type("HELLO\x1b");
    // The A must come later than the wait for an escape sequence. Directly after the ESC it would
    // be read as ESC A, which is the Up key.
    d.t.host().Type("A\r", 100);
    ASSERT_EQ(InputCommandLine(d.t.session()), 1);
    EXPECT_EQ(d.t.host().Output(), "HELLO\b\b\b\b\bA\r");
    EXPECT_EQ(Text(d.t.session()), "A");
    // The buffer behind the text is blank again.
    EXPECT_EQ(d.t.state().input.lineBuffer[1], ' ');
    // Esc itself left the template alone; it is the accepted line that replaced DIR *.TXT.
    EXPECT_EQ(Template(d.t.session()), "A");
}

TEST(InputCommandLine, CtrlXOverControlCharactersBacksOverBothColumns) {
    AfterDir d;
    d.t.host().Type("A\x02\x18\r");
    ASSERT_EQ(InputCommandLine(d.t.session()), 0);
    // A takes one column and ^B two, so cancelling backs over three.
    EXPECT_EQ(d.t.host().Output(), "A^B\b\b\b\r");
}

TEST(InputCommandLine, EmptyLineAndBreakKeepTheTemplate) {
    AfterDir d;
    d.t.host().Type("\r");
    EXPECT_EQ(InputCommandLine(d.t.session()), 0);
    EXPECT_EQ(Template(d.t.session()), "DIR *.TXT");
    d.t.host().Type("CD\x03");
    EXPECT_EQ(InputCommandLine(d.t.session()), std::nullopt);
    EXPECT_EQ(Template(d.t.session()), "DIR *.TXT");
}

TEST(InputCommandLine, ShorterLineReplacesTheWholeTemplate) {
    AfterDir d;
    d.t.host().Type("CD\r");
    ASSERT_EQ(InputCommandLine(d.t.session()), 2);
    // F3 copies whatever the template holds. Were the end of the longer DIR *.TXT still there,
    // more than two characters would come back.
    TypeKeys(d.t.host(), {kF3, kCr});
    ASSERT_EQ(InputCommandLine(d.t.session()), 2);
    EXPECT_EQ(Text(d.t.session()), "CD");
}

TEST(InputCommandLine, StopsAt128CharactersWithABell) {
    testing::TestSession t;
    // The first 128 characters are taken, the last two ring once each, and the CR still ends the
    // line.
    t.host().Type(std::string(130, 'x') + "\r");
    ASSERT_EQ(InputCommandLine(t.session()), 128);
    EXPECT_EQ(t.host().Output(), std::string(128, 'x') + "\a\a\r");
    EXPECT_EQ(Template(t.session()), std::string(128, 'x'));
}

TEST(InputCommandLine, EchoOffShowsNothing) {
    AfterDir d;
    // Each key here would show something with echo on: letters, ^A, the backspaces of Esc and, in
    // the second line, the bell for PgUp. Esc also empties the first line, so both calls return 0.
    d.t.host().Type("AB\x01\x7\x1b\r");
    TypeKeys(d.t.host(), {kPgUp, kCr});
    EXPECT_EQ(InputCommandLine(d.t.session(), Echo::Off), 0);
    EXPECT_EQ(InputCommandLine(d.t.session(), Echo::Off), 0);
    EXPECT_EQ(d.t.host().Output(), "");
}

struct PlainCase {
    const char* name;
    uint8_t maxLength;
    std::vector<KeyCode> keys;  // CR follows
    std::string text;
    std::string echo;
};

// Keys that edit or end a command line are refused here: F6 and Ctrl-C ring instead of adding
// Ctrl-Z or breaking off. Right and F1 neither copy nor ring, even though a template is present.
const PlainCase kPlainCases[] = {
    {"printable characters", 20, {'y', 'e', 's'}, "yes", "yes"},
    {"a control character rings", 20, {'a', 0x01, 'b'}, "ab", "a\ab"},
    {"F6 rings", 20, {kF6}, "", "\a"},
    {"Ctrl-C rings", 20, {kCtrlC, 'n'}, "n", "\an"},
    {"a full line rings", 3, {'a', 'b', 'c', 'd'}, "abc", "abc\a"},
    {"length 0 takes nothing", 0, {'a'}, "", "\a"},
    {"Right does nothing", 20, {kRight, kF1}, "", ""},
    {"Backspace", 20, {'a', 'b', kBackspace}, "a", "ab\b"},
    {"Backspace on an empty line does nothing", 20, {kBackspace}, "", ""},
};

TEST(InputLine, PlainModeTakesPrintableCharactersOnly) {
    for (const PlainCase& row : kPlainCases) {
        SCOPED_TRACE(row.name);
        testing::TestSession t;
        // Four bytes take in the terminating 0. With a template in place, the row for Right and F1
        // shows that they really don't copy.
        std::memcpy(t.state().input.templateText.data(), "DIR", 4);
        TypeKeys(t.host(), row.keys);
        t.host().Type("\r");
        EXPECT_EQ(InputLine(t.session(), row.maxLength), row.text.size());
        EXPECT_EQ(Text(t.session()), row.text);
        EXPECT_EQ(t.host().Output(), row.echo + "\r");
    }
}

TEST(InputLine, LongLineKeepsTheTemplateInBounds) {
    testing::TestSession t;
    // 255 is the largest length a uint8_t can ask for, and nearly twice what the template takes.
    // F5 and the accepted line must therefore cut the text to 128 characters, with the 0 at index
    // 128.
    t.host().Type(std::string(255, 'w'));
    TypeKeys(t.host(), {kF5, kCr});
    ASSERT_EQ(InputLine(t.session(), 255), 255);
    EXPECT_EQ(Template(t.session()), std::string(128, 'w'));
    EXPECT_EQ(t.state().input.templateText[128], 0);
}

}  // namespace
}  // namespace kesto
