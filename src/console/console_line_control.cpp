// Line control: one line of the shown group is selected and acted on. The
// console writes its requests into the host's line record and the line's
// task block; the host carries them out at the line's next turn.
#include <cstring>

#include "console/console_parts.h"
#include "frame/line_record.h"
#include "termio/keys.h"

namespace kesto {

namespace {

// Carries out the operator's choice of a line and the requests for it. ToggleLineControl opens the
// mode, MoveSelection moves selectedLine by the rules of MovedSelection, and the kill, down and up
// handlers write to the line record, show a message and close the mode through EndMode. Those
// handlers and MoveSelection do nothing while the mode is off, so the key map may call them at any
// time. The highlight itself appears through RefreshGrid, which is why changes of the selection
// invalidate cells.
constexpr uint8_t kKilled = 3;
constexpr uint8_t kDownAtLogoff = 1;
constexpr uint8_t kUp = 0;
constexpr uint8_t kFlagsCleared = 0x02 | 0x08;
constexpr uint16_t kForcedLogoffWord = 0x10;

constexpr const char* kKilledText = "                       Line XX KILLED!                      ";
constexpr const char* kOwnLineText = "                You cannot kill your own line!              ";
constexpr const char* kDownText = "                     Line XX Marked DOWN                    ";
constexpr const char* kUpText = "                      Line XX Marked UP                     ";

// A 60-character message with XX replaced by the line as two digits.
void ShowLineMessage(ConsoleSession& s, const char* text60, uint8_t line) {
    char message[61];
    std::memcpy(message, text60, sizeof message);
    char* xx = std::strstr(message, "XX");
    xx[0] = static_cast<char>('0' + line / 10 % 10);
    xx[1] = static_cast<char>('0' + line % 10);
    ShowStatusMessage(s, message);
}

// A field of a line record; the restart request and the flags lie before it.
FarPtr Field(FarPtr record, int offset) { return record + static_cast<uint16_t>(offset); }

FarPtr RestartWord(ConsoleSession& s, uint8_t line) {
    return s.LineTable(static_cast<uint16_t>(s.Layout().restartWords + line * 2));
}

uint8_t LastShownLine(ConsoleSession& s) {
    int last = s.state.firstShownLine + 15;
    int highest = s.HighestLine();
    return static_cast<uint8_t>(last < highest ? last : highest);
}

void EndMode(ConsoleSession& s) {
    s.state.lineControlMode = 0;
    InvalidateCell(s, s.state.selectedLine);
    DrawBottomPanel(s);
}

}  // namespace

void ToggleLineControl(ConsoleSession& s) {
    ConsoleState& st = s.state;
    st.lineControlMode = st.lineControlMode != 0 ? 0 : 1;
    // An earlier selection is kept if it is still on the screen; otherwise the first shown line is
    // taken.
    if (st.lineControlMode != 0 && (st.selectedLine < st.firstShownLine || st.selectedLine > LastShownLine(s)))
        st.selectedLine = st.firstShownLine;
    InvalidateCell(s, st.selectedLine);
    DrawBottomPanel(s);
    DrawOverviewFigures(s);
}

// Odd lines form the left column and even lines the right, so Up and Down move by 2 and wrap
// within their column. Left and Right move by 1 in reading order, also from one row to the next,
// and stop at the ends.
uint8_t MovedSelection(uint8_t selected, uint8_t first, uint8_t last, uint8_t highest, SelectionMove move) {
    const bool odd = selected % 2 == 1;
    const uint8_t top = odd ? first : static_cast<uint8_t>(first + 1);
    switch (move) {
        case SelectionMove::Home: return first;
        case SelectionMove::End: return last;
        case SelectionMove::Up:
            if (selected == top) return last % 2 == selected % 2 ? last : static_cast<uint8_t>(last - 1);
            return static_cast<uint8_t>(selected - 2);
        case SelectionMove::Down: return selected + 2 <= last ? static_cast<uint8_t>(selected + 2) : top;
        case SelectionMove::Left: return selected == first ? selected : static_cast<uint8_t>(selected - 1);
        case SelectionMove::Right:
            return selected == first + 15 || selected == highest ? selected : static_cast<uint8_t>(selected + 1);
    }
    return selected;
}

void MoveSelection(ConsoleSession& s, SelectionMove move) {
    ConsoleState& st = s.state;
    if (st.lineControlMode == 0) return;
    uint8_t next = MovedSelection(st.selectedLine, st.firstShownLine, LastShownLine(s), s.HighestLine(), move);
    // Both cells change their look but not their text, so the old and the new one must be
    // invalidated.
    InvalidateCell(s, st.selectedLine);
    st.selectedLine = next;
    InvalidateCell(s, next);
}

// May return with the line's context still mapped; the caller must switch back to its own, as
// KillSelectedLine does.
void KillLine(ConsoleSession& s, uint8_t line, uint8_t request) {
    FarPtr record = s.LineRecord(line);
    if (s.memory.Byte(record + linerecord::kLineControl) == kKilled) return;
    s.memory.SetByte(record + linerecord::kLineControl, request);
    // For a line in state 0 the control byte is enough; the rest is for a line that is up.
    if (s.memory.Byte(record + linerecord::kState) == 0) return;
    FarPtr flags = Field(record, linerecord::kFlags);
    // Clears bits 1 and 3 and keeps the others: 0x0F becomes 0x05.
    s.memory.SetByte(flags, static_cast<uint8_t>(s.memory.Byte(flags) & ~kFlagsCleared));
    s.memory.SetByte(Field(record, linerecord::kRestartRequest), 1);
    s.memory.SetWord(record + linerecord::kKillWord, 0);
    s.memory.SetWord(RestartWord(s, line), 0);
    const HostLayout& L = s.Layout();
    // If the mapping fails, the requests already written to the record stand, and just the forced
    // logoff in the task block is left out.
    if (!s.host.MapLineContext(L.lineTableSegment, static_cast<uint16_t>(L.lineRecordBase + line * L.lineRecordSize),
                               L.hostDataSegment))
        return;
    FarPtr context = s.CallerRecord();
    // The caller context holds only the block's offset; its segment is the context's own.
    FarPtr taskBlock{s.memory.Word(context + L.taskBlockOffset), context.segment};
    s.memory.SetWord(taskBlock + kForcedLogoffWord, L.forcedLogoffValue);
}

void KillSelectedLine(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.lineControlMode == 0) return;
    if (st.selectedLine == s.OwnLine()) {
        ShowStatusMessage(s, kOwnLineText);
    } else {
        KillLine(s, st.selectedLine, kKilled);
        s.host.SwitchLineContext(s.OwnLine());
        ShowLineMessage(s, kKilledText, st.selectedLine);
    }
    EndMode(s);
}

void DownSelectedLine(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.lineControlMode == 0) return;
    FarPtr record = s.LineRecord(st.selectedLine);
    // Marks only a line that is up and has no other request, so a kill already entered is not
    // weakened to a down at logoff.
    if (s.memory.Byte(record + linerecord::kState) != 0 && s.memory.Byte(record + linerecord::kLineControl) == kUp)
        s.memory.SetByte(record + linerecord::kLineControl, kDownAtLogoff);
    ShowLineMessage(s, kDownText, st.selectedLine);
    EndMode(s);
}

void UpSelectedLine(ConsoleSession& s) {
    ConsoleState& st = s.state;
    if (st.lineControlMode == 0) return;
    FarPtr record = s.LineRecord(st.selectedLine);
    s.memory.SetByte(record + linerecord::kLineControl, kUp);
    // A running line only loses its mark. A line that is down also needs a restart request, unless
    // one is already set; that one keeps its restart word.
    if (s.memory.Byte(record + linerecord::kState) == 0 &&
        s.memory.Byte(Field(record, linerecord::kRestartRequest)) == 0) {
        s.memory.SetByte(Field(record, linerecord::kRestartRequest), 1);
        s.memory.SetWord(RestartWord(s, st.selectedLine), 0);
    }
    ShowLineMessage(s, kUpText, st.selectedLine);
    EndMode(s);
}

// Fills the rows between the bars at 17 and 23 and only appends to w, so the caller has to send
// it.
void LineControlHelp(ScreenWriter& w) {
    Bar(w, 17, {{37, " Help "}});
    Labels(w, {
                  {18, 6, "K: Kill Selected Line NOW"},
                  {18, 50, "A: Auto-monitor selected line"},
                  {19, 6, "D: Down Selected Line at Logoff"},
                  {19, 49, "F9: Perfmon On Selected Line"},
                  {20, 6, "U: Bring Selected Line Back Up"},
                  {20, 46, "Enter: Monitor Selected Line"},
                  {22, 4, "Esc: Exit Line Control Mode"},
                  {22, 45, "Arrows: Select Line to Control"},
              });
    Bar(w, 23, {});
}

}  // namespace kesto
