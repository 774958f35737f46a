// The editor proper: the text, its display lines, the window on them and
// the screen as last sent. One Editor lives on the line's own stack for as
// long as EDIT runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/editor.h"
#include "editor/text_model.h"

namespace kesto {

inline constexpr uint8_t kDialogColour = 0x0F;
inline constexpr uint8_t kBarColour = 0x60;
inline constexpr uint8_t kTextColour = 0x0F;
inline constexpr uint8_t kFoundColour = 0x70;

inline constexpr int kMaxRows = 256;
inline constexpr int kMaxColumns = 256;
inline constexpr size_t kIoBufferSize = 8192;
inline constexpr int kFindTextSize = 40;

enum class EditorEnd : uint8_t { Save, Discard, Failed };

// findMode bits.
inline constexpr uint8_t kFindCaseSensitive = 0x80;
inline constexpr uint8_t kFindFromStart = 0x40;
inline constexpr uint8_t kFindReplace = 0x20;
inline constexpr uint8_t kFindSucceeded = 0x10;

struct SearchState {
    uint8_t findText[kFindTextSize];
    uint8_t findLength;
    uint8_t replaceText[kFindTextSize];
    uint8_t replaceLength;
    uint8_t findMode;
};

struct EditorWorkspace {
    // The text and a zero behind it, whatever the text does.
    uint8_t text[kTextSize + 1];
    LineTable lines;
    // File reads and writes go through this buffer; the screen output is
    // gathered in it between keys.
    uint8_t ioBuffer[kIoBufferSize];
    // What each screen row shows now, column by column.
    uint8_t shown[kMaxRows][kMaxColumns];
};

class Editor {
public:
    Editor(EditorSession& s, EditorWorkspace& w) : s_(s), w_(w) {}

    // The screen and key loop on the loaded text.
    EditorEnd Run();

    // The end-of-text line of the display-line table as the editor left it.
    int EndOfText() const { return endOfText_; }

    // The two halves of Run, for the benchmark: the screen drawn on the
    // text (false: the editor cannot run, its message shown), then one key,
    // folded (false: the caller chose to leave).
    bool Start();
    bool HandleKey(uint16_t key);

private:
    // Screen (editor_screen.cpp).
    void DrawFrame();
    void Redraw();
    void ScrollIntoView();
    void RefreshLineNumber();
    void ShowModes();
    void PromptArea();
    void Leave();
    void Send(const uint8_t* bytes, size_t count);
    void SendText(const char* text);
    void Move(int row, int column);
    void Colour(uint8_t attribute);
    void Flush();
    void RowImage(int row, uint8_t* image) const;
    // Sends columns from..to of the row; true when it erased the rest of the row.
    bool DrawRowPart(int row, int from, int to, const uint8_t* image);
    void ShowFound(int length, uint8_t colour);

    // Text (editor_keys.cpp).
    size_t CursorPosition() const;
    const DisplayLine& Line(int index) const { return w_.lines[index]; }
    int LastLine() const { return endOfText_ - 1; }
    int BottomLine() const { return topLine_ + textRows_ - 1; }
    int CursorRow() const { return 1 + cursorLine_ - topLine_; }
    bool Replace(size_t at, size_t removeCount, const uint8_t* bytes, size_t count);
    void PutCursorAt(size_t position);
    void Type(uint8_t c);
    void Enter();
    void Tab();
    void Down();
    void Up();
    void Left();
    void Right();
    void Backspace();
    void Delete();
    void Home();
    void EndKey();
    void LastLineEnd();
    void WordRight();
    void WordLeft();
    void PageDown();
    void PageUp();
    void DeleteLine();
    void DeleteToEnd();
    void Help();
    void Exit();
    void QuickKey();
    void ToggleMode();

    // Search (editor_find.cpp).
    enum class FindKind : uint8_t { Find, Replace };
    void FindCommand(FindKind kind);
    void FindNext();
    bool SearchFrom(int line, int& matchLine, int& matchColumn) const;
    void Search(int fromLine);
    bool AskYesNo(const char* prompt, bool& answer);

    EditorSession& s_;
    EditorWorkspace& w_;
    uint8_t width_ = 80;
    int screenLength_ = 23;  // the help bar's row
    int textRows_ = 22;
    int endOfText_ = 0;
    int topLine_ = 0;
    int cursorLine_ = 0;
    int cursorCol_ = 0;
    bool insertMode_ = true;
    int shownLineNumber_ = 0;
    int homePresses_ = 0;
    int endPresses_ = 0;
    SearchState search_{};
    EditorEnd end_ = EditorEnd::Failed;
    bool leaving_ = false;
    // Output gathered for the terminal and where its cursor and colour are
    // (-1: not known).
    size_t pending_ = 0;
    int termRow_ = -1;
    int termCol_ = -1;
    int termColour_ = -1;
};

}  // namespace kesto
