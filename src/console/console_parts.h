// The console's parts as they call each other: the frame and status line,
// the grid, the statistics and the bottom panels. RunConsole (console.h) is
// the one entry from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "console/console_session.h"
#include "console/screen_writer.h"

namespace kesto {

// A title bar across the screen: 0xDC characters in black on white with
// the titles written over them at their columns.
struct BarTitle {
    int column;
    const char* text;
};
void Bar(ScreenWriter& w, int row, std::initializer_list<BarTitle> titles);
// Labels in bright cyan on black.
struct PanelLabel {
    int row, column;
    const char* text;
};
void Labels(ScreenWriter& w, std::initializer_list<PanelLabel> labels);
void Label(ScreenWriter& w, int row, int column, const char* text);

// console_frame.cpp
void SendFrame(ConsoleSession& s);
// A 60-character message in the status line, gone after five idle passes.
void ShowStatusMessage(ConsoleSession& s, const char* message60);
void RestoreStatusLine(ConsoleSession& s);
// The date and time of the Overview, each sent when its text changed.
void RefreshDateTime(ConsoleSession& s);
// "dd Mon 'yy" (10 characters) and "hh:mm:ss" (8).
void FormatConsoleDate(uint8_t* text10, uint16_t year, uint8_t month, uint8_t day);
void FormatConsoleTime(uint8_t* text8, uint8_t hour, uint8_t minute, uint8_t second);

// console.cpp: one pass of the main loop (refresh, then wait for a key or
// the pass's time-out and act on it); false once the operator leaves.
bool ConsolePass(ConsoleSession& s);
// Everything sent again and every figure formed anew.
void Repaint(ConsoleSession& s);
// Runs the main loop in text-entry mode at a place of the
// screen until Enter or Esc; the text is then in inputBuffer.
void StartInput(ConsoleSession& s, uint8_t row, uint8_t column, uint8_t maxLength);

// console_grid.cpp
void RefreshGrid(ConsoleSession& s);
void DrawLineNumbers(ConsoleSession& s);
void InvalidateCell(ConsoleSession& s, uint8_t line);
enum class GroupStep : int8_t { Back = -1, Forward = 1 };
void ChangeGroup(ConsoleSession& s, GroupStep step);
// The 30 characters of a line's cell (and its strip indicator); bright is
// set when the bps is shown bright.
void BuildCell(ConsoleSession& s, uint8_t line, uint8_t* cell30, bool& bright);

// console_stats.cpp
void InitStatistics(ConsoleSession& s);
void SampleStatistics(ConsoleSession& s);
void ComputeFigures(ConsoleSession& s);
void DrawFigures(ConsoleSession& s);
void MarkFiguresUnsent(ConsoleSession& s);
void ToggleFreeze(ConsoleSession& s);
void ResetStatistics(ConsoleSession& s);
// Starts the performance panel's figures for a line (F9 in line control).
void StartLineFigures(ConsoleSession& s, uint8_t line);

// console_panels.cpp
void DrawBottomPanel(ConsoleSession& s);
void DrawOverviewFigures(ConsoleSession& s);
void DrawQuantaList(ConsoleSession& s);
void ChoosePanel(ConsoleSession& s);

// console_line_control.cpp
void ToggleLineControl(ConsoleSession& s);
enum class SelectionMove : uint8_t { Home, End, Up, Down, Left, Right };
// The selection after a move inside the shown group first..last.
uint8_t MovedSelection(uint8_t selected, uint8_t first, uint8_t last, uint8_t highest, SelectionMove move);
void MoveSelection(ConsoleSession& s, SelectionMove move);
// Writes the kill (or another request value) for a line; the caller switches
// back to its own line's context afterwards.
void KillLine(ConsoleSession& s, uint8_t line, uint8_t request);
void KillSelectedLine(ConsoleSession& s);
void DownSelectedLine(ConsoleSession& s);
void UpSelectedLine(ConsoleSession& s);
void LineControlHelp(ScreenWriter& w);

// console_messages.cpp
enum class MessageTarget : uint8_t { All, Line };
struct MessageEntry {
    MessageTarget target;
    int line;          // as typed; checked by the sender
    size_t textStart;  // where the message begins in the entry
};
// "5,text" and "12,text" go to one line; anything else to every line.
MessageEntry ParseMessageEntry(const uint8_t* text, size_t length);
void DeliverMessage(ConsoleSession& s, uint8_t line, const uint8_t* text, size_t length);
void SendMessage(ConsoleSession& s);
void MessagePanel(ScreenWriter& w);
void DebugDump(ConsoleSession& s);

// console_monitor.cpp
void MonitorSelectedLine(ConsoleSession& s);
void ToggleAutoMonitor(ConsoleSession& s);
void CheckAutoMonitor(ConsoleSession& s);

// console_shutdown.cpp
void ShutdownPanel(ScreenWriter& w);
void ShutdownMenu(ConsoleSession& s);
void GracefulShutdown(ConsoleSession& s);
void ImmediateShutdown(ConsoleSession& s);
void CancelShutdown(ConsoleSession& s);
void CheckShutdownComplete(ConsoleSession& s);
void HandOverShutdown(ConsoleSession& s);
void CheckHostShutdown(ConsoleSession& s);

}  // namespace kesto
