// The editing keys, seen as the text they leave (saved with ESC Y) and the
// cursor the terminal shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_fixture.h"

namespace kesto::testing {
namespace {

using EditorKeysTest = EditorFixture;

// Built from the string_view with its length, because the key starts with a zero byte.
const std::string kIns(key::kIns);

// One element for each press, so that the keys reach the host one by one.
std::vector<std::string> Repeat(std::string_view key, int count) {
    return std::vector<std::string>(count, std::string(key));
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Splits the text into single keys. An escape sequence such as kDown must not pass through here,
// or it would arrive as separate characters.
std::vector<std::string> Chars(std::string_view text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

std::string NumberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(EditorKeysTest, EditingCommandsChangeTheText) {
    // Ins switches from insert to overwrite mode, so rows that start with kIns test the latter.
    // Tab stops are 8 columns apart: from column 3, insert mode adds 5 blanks. Ctrl-Q is a prefix:
    // F or f finds and A replaces. Each text ends with Enter, and of the answers after it the
    // first is n for a search that ignores case and y for one that respects it.
    const struct {
        const char* name;
        std::string file;
        // Each string is one key press, whatever its length in bytes.
        std::vector<std::string> keys;
        // The cursor cannot be seen in a file, so many rows type a mark such as ! or x after
        // moving; its place in the saved text shows where the cursor was. After a search without a
        // match it stands at the end of the text. A wrapped line counts as two display lines:
        // Ctrl-K cuts the a's in the first and leaves the b's as a line of their own.
        std::string saved;
    } cases[] = {
        {"typing inserts", "abc\r\n", Chars("xy"), "xyabc\r\n"},
        {"overwrite at column 10 of a 4-character line", "abcd\r\n", Join({{kIns}, Repeat(key::kRight, 10), {"x"}}),
         "abcd      x\r\n"},
        {"overwrite replaces", "abcd\r\n", Join({{kIns}, Chars("xy")}), "xycd\r\n"},
        {"tab in insert mode inserts blanks to the stop", "abcdef\r\n", Join({Repeat(key::kRight, 3), {"\t", "x"}}),
         "abc     xdef\r\n"},
        {"tab in overwrite mode moves", "abcdef\r\n", Join({{kIns}, Repeat(key::kRight, 3), {"\t", "x"}}),
         "abcdef  x\r\n"},
        {"Enter splits a line", "abcd\r\n", Join({Repeat(key::kRight, 2), {"\r"}}), "ab\r\ncd\r\n"},
        {"Enter in overwrite mode moves to the next line", "ab\r\ncd\r\n", Join({{kIns}, {"\r", "x"}}), "ab\r\nxd\r\n"},
        {"Backspace at column 0 joins with the line above", "ab\r\ncd\r\n", {key::kDown, "\b"}, "abcd\r\n"},
        {"Delete at the end of a line joins the next", "ab\r\ncd\r\n", {key::kEnd, "\x7f"}, "abcd\r\n"},
        {"Delete at the end of the last line does nothing", "ab\r\n", {key::kEnd, "\x07"}, "ab\r\n"},
        {"Ctrl-Y deletes a line", "ab\r\ncd\r\nef\r\n", {key::kDown, "\x19"}, "ab\r\nef\r\n"},
        {"Ctrl-Y on the last line", "ab\r\ncd\r\n", {key::kDown, "\x19", "x"}, "xab\r\n"},
        {"Ctrl-Y on the only line", "ab\r\n", {"\x19", "x"}, "x\r\n"},
        {"Ctrl-K deletes to the end of the line", "abcd\r\nef\r\n", {key::kRight, "\x0b"}, "a\r\nef\r\n"},
        {"Ctrl-K on a wrapped line ends it there", std::string(70, 'a') + " " + std::string(20, 'b') + "\r\n",
         Join({Repeat(key::kRight, 5), {"\x0b"}}), "aaaaa\r\n" + std::string(20, 'b') + "\r\n"},
        {"word right", "one two  three\r\n", {"\x06", "\x06", "!"}, "one two  !three\r\n"},
        {"word right goes on at the next line", "one\r\ntwo\r\n", {"\x06", "!"}, "one\r\n!two\r\n"},
        {"word left", "one two three\r\n", {key::kEnd, "\x01", "\x01", "!"}, "one !two three\r\n"},
        {"word left at the start of the text", "  one\r\n", {key::kRight, "\x01", "!"}, "!  one\r\n"},
        {"Home, a letter, Home goes to column 0 twice", NumberedLines(3),
         Join({{key::kDown, key::kDown, key::kEnd, key::kHome, "x", key::kHome, "y"}}),
         "line00\r\nline01\r\nyxline02\r\n"},
        {"Home three times goes to the first line", NumberedLines(30),
         Join({Repeat(key::kDown, 25), {key::kRight, key::kHome, key::kHome, key::kHome, "x"}}),
         "x" + NumberedLines(30)},
        {"End three times goes to the end of the text",
         NumberedLines(30),
         {key::kEnd, key::kEnd, key::kEnd, "x"},
         NumberedLines(30).insert(NumberedLines(30).size() - 2, "x")},
        {"replace once per display line", "ab ab\r\nab\r\n", Join({{"\x11", "A"}, Chars("ab\rx\rny")}),
         "x ab\r\nx\r\n"},
        {"a replacement that matches nothing", "ab\r\n", Join({{"\x11", "A"}, Chars("zz\rx\rny")}), "ab\r\n"},
        {"case-blind find puts the cursor on the match", "xx Beta\r\n", Join({{"\x11", "F"}, Chars("beta\rny"), {"!"}}),
         "xx !Beta\r\n"},
        {"a case-sensitive find does not match other case", "Beta beta\r\n",
         Join({{"\x11", "f"}, Chars("beta\ryy"), {"!"}}), "Beta !beta\r\n"},
        {"a text is not found across two display lines", std::string(76, 'x') + "abcd\r\n",
         Join({{"\x11", "F"}, Chars("abc\rny"), {"!"}}), std::string(76, 'x') + "abcd!\r\n"},
        {"find next goes on after the cursor's line", "ab\r\nab\r\nab\r\n",
         Join({{"\x11", "F"}, Chars("ab\rny"), {"\x0c", "!"}}), "ab\r\n!ab\r\nab\r\n"},
        {"Ctrl-L before a find does nothing", "ab\r\nab\r\n", {"\x0c", "!"}, "!ab\r\nab\r\n"},
        {"an empty search text cancels", "ab\r\n", Join({{"\x11", "F", "\r"}, {"!"}}), "!ab\r\n"},
        {"Ctrl-Q with another letter does nothing", "ab\r\n", {"\x11", "!", "x"}, "xab\r\n"},
        {"a typed 0x80 is kept as that byte",
         "ab\r\n",
         {"\x80"},
         "\x80"
         "ab\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        WriteC("T.TXT", row.file);
        for (const std::string& k : row.keys) Keys({k});
        Keys({key::kEsc, "Y"});
        Edit("T.TXT");
        EXPECT_EQ(ReadC("T.TXT"), row.saved);
        // Keys left over would mean that the editor ended early or asked fewer questions than
        // expected, and they would spill into the next row.
        EXPECT_EQ(Ts().host().KeysLeft(), 0u);
    }
}

TEST_F(EditorKeysTest, EscThenNLeavesWithoutSaving) {
    WriteC("T.TXT", "ab\r\n");
    Keys({"z", key::kEsc, "N"});
    Edit("T.TXT");
    EXPECT_EQ(ReadC("T.TXT"), "ab\r\n");
}

TEST_F(EditorKeysTest, RightAtTheLastColumnOfTheBottomRowStays) {
    WriteC("T.TXT", NumberedLines(30));
    // The text starts on row 1, so 21 steps down reach row 22, the last above the bottom bar. The
    // 79th step right must not move, since column 78 is the last for the cursor; column 79 shows
    // the line end mark.
    for (const std::string& k : Join({Repeat(key::kDown, 21), Repeat(key::kRight, 79)})) Keys({k});
    // The script has no Esc, so the keys run out and the line is dropped. That ends the editor
    // with its last screen still in the output.
    EXPECT_THROW(Edit("T.TXT"), LineDropped);
    // Called to feed the output to the terminal; the cursor is read from there.
    Screen();
    EXPECT_EQ(Terminal().Cursor(), std::make_pair(22, 78));
}

TEST_F(EditorKeysTest, DownOnTheBottomRowScrollsByFiveLines) {
    WriteC("T.TXT", NumberedLines(30));
    for (const std::string& k : Repeat(key::kDown, 22)) Keys({k});
    EXPECT_THROW(Edit("T.TXT"), LineDropped);
    std::vector<std::string> screen = Screen();
    // The 22nd step down leaves the bottom row, and the window moves by five lines, so the top row
    // goes from line00 to line05 and the bottom row shows line26. The cursor is on line22, which
    // is now at row 1 + 22 - 5 = 18, and the bar counts from 1 and says 23.
    EXPECT_EQ(screen[1], Place({{0, "line05"}, {79, "<"}}));
    EXPECT_EQ(screen[22], Place({{0, "line26"}, {79, "<"}}));
    EXPECT_EQ(Terminal().Cursor(), std::make_pair(18, 0));
    EXPECT_EQ(screen[23].substr(68), "Line:    23");
}

TEST_F(EditorKeysTest, PageDownAndUpMoveWindowAndCursorTogether) {
    WriteC("T.TXT", NumberedLines(60));
    Keys({key::kDown, "\x03"});
    EXPECT_THROW(Edit("T.TXT"), LineDropped);
    std::vector<std::string> screen = Screen();
    // A page moves the window by 19 lines, so three of the 22 rows stay in sight. The cursor keeps
    // its row 2 and is now on line20.
    EXPECT_EQ(screen[1], Place({{0, "line19"}, {79, "<"}}));
    EXPECT_EQ(Terminal().Cursor(), std::make_pair(2, 0));

    Forget();
    Keys({key::kDown, "\x03", "\x12"});
    EXPECT_THROW(Edit("T.TXT"), LineDropped);
    // A new terminal, because the fixture's own still holds the picture of the first run and could
    // hide rows that the second one did not draw.
    TerminalScreen back;
    back.Feed(Sent());
    EXPECT_EQ(back.Row(1), Place({{0, "line00"}, {79, "<"}}));
    // Page up undoes page down exactly: the window is at the top again and the cursor is back on
    // line01.
    EXPECT_EQ(back.Cursor(), std::make_pair(2, 0));
}

}  // namespace
}  // namespace kesto::testing
