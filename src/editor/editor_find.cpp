// Find, find and replace, and find next. A match lies within one display
// line; a replacement pass changes at most one place per display line.
#include <cstring>

#include "editor/editor_messages.h"
#include "editor/text_editor.h"
#include "termio/keys.h"
#include "termio/line_input.h"

namespace kesto {

namespace {

// The typed answer into a search field; its length (0 when nothing typed).
uint8_t TakeAnswer(IoSession& s, uint8_t* field) {
    std::span<const uint8_t> typed = InputText(s);
    // The copy takes its length from the typed text alone and checks no bound, so the limit given
    // to InputLine just before must be what fits the field.
    std::memcpy(field, typed.data(), typed.size());
    return static_cast<uint8_t>(typed.size());
}

}  // namespace

// Waits until Y, N or Esc comes and ignores other keys. Esc returns false, sends no echo and
// leaves answer as it was, so a caller must look at the result before it uses answer.
bool Editor::AskYesNo(const char* prompt, bool& answer) {
    SendText(prompt);
    Flush();
    for (;;) {
        const uint8_t c = AsciiUpper(CharacterOf(GetKey(s_)));
        if (c == keys::kEsc) return false;
        if (c != 'Y' && c != 'N') continue;
        Send(&c, 1);
        Flush();
        answer = c == 'Y';
        return true;
    }
}

void Editor::FindCommand(FindKind kind) {
    const bool replace = kind == FindKind::Replace;
    // Forgets the previous search first, so a prompt that is cancelled also leaves FindNext
    // nothing to repeat.
    search_ = {};
    search_.findMode = replace ? kFindReplace : 0;
    PromptArea();
    SendText(editor_msg::kSearchFor);
    Flush();
    InputLine(s_, kFindTextSize);
    search_.findLength = TakeAnswer(s_, search_.findText);
    bool caseSensitive = false;
    bool fromStart = false;
    bool asked = search_.findLength != 0;
    if (asked && replace) {
        SendText(editor_msg::kReplaceWith);
        Flush();
        InputLine(s_, kFindTextSize);
        search_.replaceLength = TakeAnswer(s_, search_.replaceText);
        asked = search_.replaceLength != 0;
    }
    // The chain stops at the first refusal: an empty text or an Esc skips the questions after it.
    asked = asked && AskYesNo(editor_msg::kCaseSensitive, caseSensitive) && AskYesNo(editor_msg::kFromStart, fromStart);
    // The prompts moved the cursor without Move knowing. DrawFrame also blanks the record of shown
    // rows, so the next Redraw sends the covered text again.
    termRow_ = termCol_ = -1;
    DrawFrame();
    if (!asked) {
        search_.findMode = 0;
        return;
    }
    if (caseSensitive) {
        search_.findMode |= kFindCaseSensitive;
    } else {
        // Only the search text is folded here; SearchFrom folds the characters of the file as it
        // compares. Both sides must be folded, or a lower-case letter in the search text would
        // match nothing.
        AsciiUpperInPlace({search_.findText, search_.findLength});
    }
    if (fromStart) search_.findMode |= kFindFromStart;
    Search(fromStart ? 0 : cursorLine_);
}

// Works only after a plain find that succeeded, since a replacement pass does not set
// kFindSucceeded. It starts on the line below the cursor, so a second match on the current line is
// passed over.
void Editor::FindNext() {
    if ((search_.findMode & kFindSucceeded) != 0) Search(cursorLine_ + 1);
}

// Tries each column where the whole text still fits: a line of 10 characters and a text of 4 give
// columns 0 to 6. Without a match, matchLine and matchColumn keep their values.
bool Editor::SearchFrom(int from, int& matchLine, int& matchColumn) const {
    const int length = search_.findLength;
    const bool caseSensitive = (search_.findMode & kFindCaseSensitive) != 0;
    for (int index = from; index < endOfText_; ++index) {
        const DisplayLine& line = Line(index);
        const uint8_t* chars = w_.text + line.start;
        for (int at = 0; at + length <= line.length; ++at) {
            int k = 0;
            while (k < length) {
                const uint8_t c = caseSensitive ? chars[at + k] : AsciiUpper(chars[at + k]);
                if (c != search_.findText[k]) break;
                ++k;
            }
            if (k < length) continue;
            matchLine = index;
            matchColumn = at;
            return true;
        }
    }
    return false;
}

void Editor::Search(int fromLine) {
    int line = 0;
    int column = 0;
    if ((search_.findMode & kFindReplace) != 0) {
        while (SearchFrom(fromLine, line, column)) {
            cursorLine_ = line;
            cursorCol_ = column;
            const size_t at = Line(line).start + column;
            // Replace wraps the whole text anew, so positions are taken from the table again on
            // each round. When it fails, the pass ends with the cursor on the place that was not
            // changed.
            if (!Replace(at, search_.findLength, search_.replaceText, search_.replaceLength)) return;
            // Going on below the changed line keeps a replacement that contains the search text
            // from being matched there again and again.
            fromLine = line + 1;
        }
        LastLineEnd();
        return;
    }
    if (!SearchFrom(fromLine, line, column)) {
        LastLineEnd();
        return;
    }
    search_.findMode |= kFindSucceeded;
    cursorLine_ = line;
    cursorCol_ = column;
    // Must come before ShowFound, which sends the match from the record of shown rows and needs
    // its row inside the window.
    Redraw();
    RefreshLineNumber();
    // The match stands out until the caller types the next key, which the
    // key loop then reads.
    ShowFound(search_.findLength, kFoundColour);
    while (!s_.host.PeekKey()) {
        s_.host.SetTimer(100);
        s_.host.WaitForEvent(EventCode::KeyOrTimer);
    }
    ShowFound(search_.findLength, kDialogColour);
}

}  // namespace kesto
