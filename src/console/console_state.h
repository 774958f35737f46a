// The console's per-line state: what the screen shows and what was last sent
// of it, the statistics rings and figures, the text entry. All zero at start
// unless the console says otherwise; trivially copyable, so it lives in UDATA.
#pragma once

#include <cstdint>

namespace kesto {

inline constexpr int kConsoleLines = 96;  // lines 1..96 have a cell and an indicator
inline constexpr int kCellWidth = 30;     // name or status 17, bps 4, menu 4, function 5
inline constexpr int kRingEntries = 10;
inline constexpr int kStatsTextBytes = 266;
inline constexpr int kInputBufferBytes = 80;
inline constexpr int kQuantaEntries = 10;

enum class PanelMode : uint8_t { Overview = 0, Memory = 1, LinePerformance = 2, MessageEntry = 3, ShutdownMenu = 4 };

// A bar figure: the value it shows and its text, and the value last sent.
struct BarFigure {
    uint16_t value;
    uint16_t sentValue;  // 0xFFFF = not yet sent
    uint8_t computed;    // 1 once the text has been formed
    uint8_t text[27];
};

// A seconds figure (hundredths of a second) and its 9-character text.
struct SecondsFigure {
    uint32_t value;
    uint32_t sentValue;
    uint8_t sent;
    uint8_t text[9];
};

struct ConsoleStatistics {
    uint16_t sampleWindow;
    uint16_t ringBytes;
    uint16_t ringPos;
    uint32_t nextSampleDue;
    uint16_t idleRing[kRingEntries];
    uint16_t cpuRing[kRingEntries];
    uint16_t diskRing[kRingEntries];
    uint16_t respRing[kRingEntries];
    uint16_t turnRing[kRingEntries];
    uint16_t thptRing[kRingEntries];
    uint16_t lineCpuRing[kRingEntries];
    uint16_t lineDiskRing[kRingEntries];
    uint16_t lineRespRing[kRingEntries];
    uint16_t lineTurnRing[kRingEntries];
    uint16_t lineThptRing[kRingEntries];
    uint32_t prevIdle;
    uint32_t prevBusy;
    uint32_t prevDisk;
    uint32_t cpuTotal;
    uint32_t linePrevDisk;
    uint32_t linePrevBusy;
    uint32_t lineCpuTotal;
    uint8_t statsText[kStatsTextBytes];

    // Top boxes: idle, CPU, disk percentages; response, turnaround,
    // throughput milliseconds.
    BarFigure top[6];
    // Performance panel: line CPU and disk percentages, line response,
    // turnaround and throughput milliseconds.
    BarFigure line[5];
    // System idle, CPU, disk; line CPU, disk.
    SecondsFigure seconds[5];
    uint8_t sinceResetText[8];
    uint8_t sinceResetSent[8];
};

struct ConsoleState {
    uint8_t panelMode;
    uint8_t helpShown;
    uint8_t lineControlMode;
    uint8_t selectedLine;
    uint8_t perfLine;
    uint8_t autoMonitorLine;
    uint8_t messageCountdown;
    uint8_t displayFrozen;
    uint8_t displayGroup;
    uint8_t firstShownLine;
    uint8_t cellCache[kConsoleLines][kCellWidth];
    uint8_t lineIndicators[kConsoleLines];
    uint8_t inputLimit;
    uint8_t inputLength;
    uint8_t inputBuffer[kInputBufferBytes + 1];
    uint8_t inputEnded;
    uint8_t shutdownPending;
    uint8_t shutdownRunning;
    uint8_t attachedLine;
    uint8_t leaving;  // Esc asked to leave; the main loop ends after the key

    // Last sent by the Overview panel and the date and time.
    uint8_t dateSent[10];
    uint8_t timeSent[8];
    uint8_t statsFieldsSent[54];
    uint8_t stripSent[kConsoleLines];
    // The quanta list as last drawn.
    uint16_t quantaSent[kQuantaEntries];
    uint16_t quantaTagsSent[kQuantaEntries];
    uint8_t quantaDrawn;

    ConsoleStatistics stats;
};

}  // namespace kesto
