// The editor's screen as a terminal shows it, and what is sent for it.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace kesto::testing {
namespace {

using EditorScreenTest = EditorFixture;

// Runs EDIT and stops it at the end of the keys (the caller drops), so the
// screen can be looked at as the last key left it.
#define EDIT_UNTIL_DROPPED(arguments) EXPECT_THROW(Edit(arguments), LineDropped)

TEST_F(EditorScreenTest, TheFrameWithWrappedParagraphs) {
    std::string paragraph;
    for (int i = 0; i < 15; ++i) paragraph += "word" + std::to_string(i % 10) + " ";
    WriteC("T.TXT", "Short line\r\n" + paragraph + "\r\n" + std::string(100, 'x') + "\r\n");
    EDIT_UNTIL_DROPPED("T.TXT");
    std::string first;
    for (int i = 0; i < 13; ++i) first += "word" + std::to_string(i % 10) + " ";
    EXPECT_EQ(Screen(), Picture("C:\\T.TXT", {
                                                 Place({{0, "Short line"}, {79, "<"}}),
                                                 first,
                                                 Place({{0, "word3 word4"}, {79, "<"}}),
                                                 std::string(78, 'x'),
                                                 Place({{0, std::string(22, 'x')}, {79, "<"}}),
                                             }));
    // Bars in barColour (black on cyan), the text in bold white.
    EXPECT_EQ(Terminal().Background(0, 5), 6);
    EXPECT_EQ(Terminal().Foreground(23, 5), 0);
    EXPECT_EQ(Terminal().Background(1, 0), -1);
    EXPECT_EQ(Terminal().Cursor(), std::make_pair(1, 0));
}

TEST_F(EditorScreenTest, AByte80ShowsAsAPlaceholderAndATabInNotation) {
    WriteC("T.TXT", "a\x80z\r\nb\tc\r\n");
    EDIT_UNTIL_DROPPED("T.TXT");
    std::vector<std::string> screen = Screen();
    // The square is three bytes of UTF-8, so the mark of column 79 is at byte 81.
    EXPECT_EQ(screen[1], Place({{0, "a\u25a0z"}, {81, "<"}}));
    EXPECT_EQ(screen[2], Place({{0, "b^^Ic"}, {79, "<"}}));
}

TEST_F(EditorScreenTest, ModesAndTheLineNumberFollowTheKeys) {
    WriteC("T.TXT", "one\r\ntwo\r\nthree\r\n");
    Keys({key::kDown, key::kDown, key::kIns});
    EDIT_UNTIL_DROPPED("T.TXT");
    EXPECT_EQ(Screen(), Picture("C:\\T.TXT",
                                {
                                    Place({{0, "one"}, {79, "<"}}),
                                    Place({{0, "two"}, {79, "<"}}),
                                    Place({{0, "three"}, {79, "<"}}),
                                },
                                3, false));
    EXPECT_EQ(Terminal().Cursor(), std::make_pair(3, 0));
}

TEST_F(EditorScreenTest, AFoundTextStandsOutUntilTheNextKey) {
    WriteC("T.TXT", "alpha beta\r\ngamma beta\r\n");
    Keys({"\x11", "F"});
    Typing("GAMMA\r");
    Keys({"n", "y", key::kEsc, "N"});
    Edit("T.TXT");
    // The terminal as it stood while the editor waited for the key after
    // the find.
    TerminalScreen terminal;
    bool highlighted = false;
    for (const Piece& piece : Ts().host().Pieces()) {
        terminal.Feed(piece.text);
        if (!terminal.Inverse(2, 0)) continue;
        highlighted = true;
        break;
    }
    ASSERT_TRUE(highlighted);
    EXPECT_EQ(terminal.Row(2), Place({{0, "gamma beta"}, {79, "<"}}));
    EXPECT_TRUE(terminal.Inverse(2, 4));
    EXPECT_FALSE(terminal.Inverse(2, 5));
    EXPECT_EQ(terminal.Row(1), Place({{0, "alpha beta"}, {79, "<"}}));
}

TEST_F(EditorScreenTest, TheExitPromptAndResume) {
    WriteC("T.TXT", "one\r\n");
    Keys({key::kEsc});
    EDIT_UNTIL_DROPPED("T.TXT");
    std::vector<std::string> prompt = Screen();
    EXPECT_EQ(prompt[2], "Would you like to save this file (Yes/No/Resume)?");
    std::string rule;
    for (int i = 0; i < 80; ++i) rule += "─";
    EXPECT_EQ(prompt[6], rule);

    Forget();
    Keys({key::kEsc, "R"});
    EDIT_UNTIL_DROPPED("T.TXT");
    TerminalScreen fresh;
    fresh.Feed(Sent());
    EXPECT_EQ(fresh.Rows(), Picture("C:\\T.TXT", {Place({{0, "one"}, {79, "<"}})}));
}

TEST_F(EditorScreenTest, TypingAtTheEndOfALineSendsOnlyTheCharacter) {
    WriteC("T.TXT", "one\r\ntwo\r\n");
    Keys({key::kEnd});
    Typing("!");
    EDIT_UNTIL_DROPPED("T.TXT");
    const std::vector<Piece>& pieces = Ts().host().Pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.back().text, "!");
}

TEST_F(EditorScreenTest, ADeletionRedrawsOnlyTheChangedRow) {
    WriteC("T.TXT", "one\r\ntwo\r\nthree\r\nfour\r\n");
    Keys({key::kDown});
    EDIT_UNTIL_DROPPED("T.TXT");
    const size_t before = Sent().size();
    Forget();
    Keys({key::kDown, "\x07"});
    EDIT_UNTIL_DROPPED("T.TXT");
    // Ctrl-G on "two": the row from the cursor's column, the cursor put back.
    const std::vector<Piece>& pieces = Ts().host().Pieces();
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.back().text, "wo \x1b[3;1H");
    EXPECT_GT(before, 0u);
}

TEST_F(EditorScreenTest, HelpShowsTheHostsHelpFileThenTheTextAgainWithoutASecondWait) {
    WriteC("T.TXT", "one\r\n");
    std::string asked;
    Ts().host().hostFunction = [&](uint16_t function, const uint8_t* parameter) {
        asked = std::to_string(function) + " " + reinterpret_cast<const char*>(parameter);
        return true;
    };
    // The host holds the file on the screen until a key: the editor redraws
    // at once and waits for no key of its own.
    Keys({"\x1a"});
    EDIT_UNTIL_DROPPED("T.TXT");
    EXPECT_EQ(asked, "1 KESTO.HLP");
    EXPECT_EQ(Sent().find("Press Any Key"), std::string::npos);
    EXPECT_EQ(Screen(), Picture("C:\\T.TXT", {Place({{0, "one"}, {79, "<"}})}));
}

}  // namespace
}  // namespace kesto::testing
