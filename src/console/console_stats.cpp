// The performance figures: samples of the host's counters every 98 ticks,
// kept as differences in small rings, shown as moving averages, and sent
// only when a value changed.
#include <cstring>

#include "console/console_parts.h"
#include "console/stats_math.h"

namespace kesto {

namespace {

constexpr uint32_t kSampleTicks = 98;
constexpr uint16_t kNotSent = 0xFFFF;

enum Top : int { kIdle, kCpu, kDisk, kResp, kTurn, kThpt };
enum LineFig : int { kLineCpu, kLineDisk, kLineResp, kLineTurn, kLineThpt };
enum Secs : int { kSysIdle, kSysCpu, kSysDisk, kLineCpuSec, kLineDiskSec };

// Where a figure goes and in which colour; percent also tells DrawBar how to compare the value and
// whether the text has 27 or 26 characters.
struct Place {
    int row, column;
    const char* colour;
    bool percent;
};

constexpr Place kTopPlaces[6] = {
    {3, 10, "\x1b[1;32;40m", true},  {4, 10, "\x1b[1;31;40m", true},  {5, 10, "\x1b[0;36;40m", true},
    {3, 49, "\x1b[1;32;40m", false}, {4, 49, "\x1b[1;31;40m", false}, {5, 49, "\x1b[0;36;40m", false},
};
constexpr Place kLinePlaces[5] = {
    {18, 10, "\x1b[1;31;40m", true}, {19, 10, "\x1b[0;36;40m", true}, {20, 9, "\x1b[1;32;40m", false},
    {21, 9, "\x1b[1;31;40m", false}, {22, 9, "\x1b[0;36;40m", false},
};
constexpr Place kSecondsPlaces[5] = {
    {18, 62, "", false}, {19, 62, "", false}, {20, 62, "", false}, {19, 42, "", false}, {20, 42, "", false},
};

// The host's ring parameters, kept within the console's ten entries.
void ClampRing(ConsoleStatistics& st) {
    // ringBytes counts bytes, two for each entry, so the ten entries allow 20. A size of 0, as
    // when the host gives no parameters, becomes the full 20.
    if (st.ringBytes > kRingEntries * 2 || st.ringBytes < 2) st.ringBytes = kRingEntries * 2;
    // An odd size is rounded down, 7 to 6, so that ringPos always falls on a whole entry.
    st.ringBytes = static_cast<uint16_t>(st.ringBytes & ~1u);
    // RingAverage reads sampleWindow entries from the start of a ring, so the window may not
    // exceed the ring: with ringBytes 12, a window of 8 becomes 6.
    if (st.sampleWindow == 0 || st.sampleWindow > st.ringBytes / 2)
        st.sampleWindow = static_cast<uint16_t>(st.ringBytes / 2);
}

// Works on the low words alone and gives 0 when the new one is smaller, whether the counter was
// reset or its low word wrapped: from 0xFFF0 to 0x0010 gives 0, not 32.
uint16_t LowDifference(uint32_t now, uint32_t before) {
    int32_t d = static_cast<int32_t>(static_cast<uint16_t>(now)) - static_cast<int32_t>(static_cast<uint16_t>(before));
    return d < 0 ? 0 : static_cast<uint16_t>(d);
}

uint16_t ClampedSub(uint16_t a, uint16_t b) { return a > b ? static_cast<uint16_t>(a - b) : 0; }

// The lines the host's statistics arrays hold: up to the highest line, but
// never past the edition's arrays.
int CountedLines(const ConsoleSession& s) {
    return s.HighestLine() < s.Layout().editionLines ? s.HighestLine() : s.Layout().editionLines;
}

uint32_t SumDwords(ConsoleSession& s, uint16_t base, int lines) {
    uint32_t sum = 0;
    for (int n = 0; n <= lines; ++n) sum += s.memory.Dword(s.LineTable(static_cast<uint16_t>(base + n * 4)));
    return sum;
}

// The summed times over the summed counts of lines 0..highest, each word
// cleared after reading when this console clears them.
uint16_t SumRatio(ConsoleSession& s, uint16_t counts, uint16_t times, bool clear) {
    uint16_t countSum = 0, timeSum = 0;
    for (int n = 0; n <= CountedLines(s); ++n) {
        FarPtr c = s.LineTable(static_cast<uint16_t>(counts + n * 2));
        FarPtr t = s.LineTable(static_cast<uint16_t>(times + n * 2));
        countSum = static_cast<uint16_t>(countSum + s.memory.Word(c));
        timeSum = static_cast<uint16_t>(timeSum + s.memory.Word(t));
        // Clearing makes the next sample count only what came in since this one. A console that
        // does not clear reads the same words but leaves them for the one that does.
        if (clear) {
            s.memory.SetWord(c, 0);
            s.memory.SetWord(t, 0);
        }
    }
    return Ratio(timeSum, countSum);
}

// The same ratio as SumRatio for one line, read without clearing, so it must run before the words
// are cleared.
uint16_t LineRatio(ConsoleSession& s, uint16_t counts, uint16_t times, uint8_t line) {
    return Ratio(s.memory.Word(s.LineTable(static_cast<uint16_t>(times + line * 2))),
                 s.memory.Word(s.LineTable(static_cast<uint16_t>(counts + line * 2))));
}

uint32_t LineDword(ConsoleSession& s, uint16_t base, uint8_t line) {
    return s.memory.Dword(s.LineTable(static_cast<uint16_t>(base + line * 4)));
}

// Fills one slot, the same index in every ring, and then moves ringPos on. The system rings are
// filled each time, the line rings only while the performance panel is open.
void TakeSample(ConsoleSession& s) {
    ConsoleStatistics& st = s.state.stats;
    const HostLayout& L = s.Layout();
    const size_t at = st.ringPos / 2;
    s.host.WaitForEvent(EventCode::Timed180);
    const int highest = CountedLines(s);

    uint32_t disk = SumDwords(s, L.diskTimes, highest);
    uint16_t diskDiff = LowDifference(disk, st.prevDisk);
    st.diskRing[at] = diskDiff;
    st.prevDisk = disk;
    uint32_t busy = SumDwords(s, L.busyTimes, highest);
    // Busy time includes disk time, so the processor share is the rest: if busy grew by 70 and
    // disk by 20, 50 goes into the ring. A disk growth above the busy growth gives 0.
    st.cpuRing[at] = ClampedSub(LowDifference(busy, st.prevBusy), diskDiff);
    st.prevBusy = busy;
    st.cpuTotal = busy - disk;

    const uint8_t perf = s.state.perfLine;
    // perfLine indexes the host's arrays, so a line past the edition's last one is not sampled.
    const bool linePanel =
        s.state.panelMode == static_cast<uint8_t>(PanelMode::LinePerformance) && perf <= L.editionLines;
    // These must come before the SumRatio calls below, which may set the very same words to 0.
    if (linePanel) {
        st.lineRespRing[at] = LineRatio(s, L.respCounts, L.respTimes, perf);
        st.lineTurnRing[at] = LineRatio(s, L.turnCounts, L.turnTimes, perf);
        st.lineThptRing[at] = LineRatio(s, L.thptCounts, L.thptTimes, perf);
    }

    // Only one console clears the host's word counters, and none while the
    // host's own console line is idle.
    bool clear = false;
    uint8_t line0State = s.memory.Byte(s.LineRecord(0) + linerecord::kState);
    if (line0State != 1) {
        ClaimLock(s.shared.statsSamplerLock, s.OwnLine());
        clear = s.shared.statsSamplerLock == s.OwnLine() + 1;
    }
    st.respRing[at] = SumRatio(s, L.respCounts, L.respTimes, clear);
    st.turnRing[at] = SumRatio(s, L.turnCounts, L.turnTimes, clear);
    st.thptRing[at] = SumRatio(s, L.thptCounts, L.thptTimes, clear);

    if (linePanel) {
        uint32_t lineDisk = LineDword(s, L.diskTimes, perf);
        uint32_t lineBusy = LineDword(s, L.busyTimes, perf);
        // The previous totals belong to the selected line. StartLineFigures sets them for a newly
        // chosen line, so the difference is not taken against another line's counters.
        uint16_t lineDiskDiff = LowDifference(lineDisk, st.linePrevDisk);
        st.lineDiskRing[at] = lineDiskDiff;
        st.lineCpuRing[at] = ClampedSub(LowDifference(lineBusy, st.linePrevBusy), lineDiskDiff);
        st.lineCpuTotal = lineBusy - lineDisk;
        st.linePrevDisk = lineDisk;
        st.linePrevBusy = lineBusy;
    }

    uint32_t idle = s.memory.Dword(s.LineTable(L.idleTotal));
    // Unlike LowDifference, this subtraction wraps in 16 bits, so a carry out of the low word does
    // no harm: from 0xFFF0 to 0x0010 gives 32.
    st.idleRing[at] = static_cast<uint16_t>(static_cast<uint16_t>(idle) - static_cast<uint16_t>(st.prevIdle));
    st.prevIdle = idle;

    // ringPos is a byte offset: in a ring of 20 bytes it runs 0, 2 and so on to 18, then starts
    // again at 0 and overwrites the oldest sample.
    st.ringPos = static_cast<uint16_t>(st.ringPos + 2);
    if (st.ringPos >= st.ringBytes) st.ringPos = 0;
    s.memory.Read(FarPtr{L.statsTextOffset, L.statsTextSegment}, {st.statsText, sizeof st.statsText});
}

void SetPercent(BarFigure& f, uint8_t p, uint8_t bar) {
    f.value = p;
    PercentBar(f.text, p, bar);
    f.computed = 1;
}

void SetMilliseconds(BarFigure& f, uint16_t v, uint8_t bar) {
    f.value = v;
    MillisecondBar(f.text, v, bar);
    f.computed = 1;
}

void SetSeconds(SecondsFigure& f, uint32_t v) {
    f.value = v;
    SecondsText(f.text, v);
}

// Sends a figure only when its value differs from the one last sent, which keeps the traffic to
// the terminal small.
void DrawBar(ScreenWriter& w, BarFigure& f, const Place& p) {
    // Until ComputeFigures has formed the text there is nothing to show, even though the figure is
    // marked unsent.
    if (f.computed == 0) return;
    // Percentages compare as bytes, milliseconds as words.
    uint16_t shown = p.percent ? static_cast<uint8_t>(f.value) : f.value;
    if (f.sentValue == shown) return;
    w.At(p.row, p.column).Text(p.colour).Bytes(f.text, p.percent ? 27 : 26);
    f.sentValue = shown;
}

void InitFigureTexts(ConsoleStatistics& st) {
    for (SecondsFigure& f : st.seconds) std::memcpy(f.text, "     0.00", 9);
    std::memcpy(st.sinceResetText, "  :  :  ", 8);
}

}  // namespace

// Forgets what the screen shows, so the next DrawFigures sends the figures again even if no value
// changed. The values and texts themselves stay.
void MarkFiguresUnsent(ConsoleSession& s) {
    ConsoleStatistics& st = s.state.stats;
    for (BarFigure& f : st.top) f.sentValue = kNotSent;
    for (BarFigure& f : st.line) f.sentValue = kNotSent;
    for (SecondsFigure& f : st.seconds) f.sent = 0;
    // 0xFF is neither a digit, a blank nor a colon, so the comparison in DrawFigures is bound to
    // differ.
    std::memset(st.sinceResetSent, 0xFF, sizeof st.sinceResetSent);
}

// The ring sizes must be read and clamped before the first sample, because TakeSample moves
// ringPos by them.
void InitStatistics(ConsoleSession& s) {
    ConsoleStatistics& st = s.state.stats;
    const HostLayout& L = s.Layout();
    FarPtr params{L.perfParamsOffset, L.hostDataSegment};
    if (L.perfParamsOffset != 0) {
        st.sampleWindow = s.memory.Word(params);
        st.ringBytes = s.memory.Word(params + 2);
    }
    ClampRing(st);
    // Starts the previous totals from the host's own block, so the first sample is measured
    // against those and not against 0.
    if (L.perfBlockOffset != 0) {
        FarPtr block{L.perfBlockOffset, L.hostDataSegment};
        st.prevIdle = s.memory.Dword(block + 0xDC);
        st.prevBusy = s.memory.Dword(block + 0xE0);
        st.prevDisk = s.memory.Dword(block + 0xE4);
    }
    // nextSampleDue is still 0 in a fresh state, so this call takes a sample at once.
    SampleStatistics(s);
    MarkFiguresUnsent(s);
    InitFigureTexts(st);
}

void SampleStatistics(ConsoleSession& s) {
    ConsoleStatistics& st = s.state.stats;
    uint32_t now = s.memory.Dword(s.memory.Far(s.Header(header::kTickCounterPtr)));
    if (now < st.nextSampleDue) return;
    // The next sample counts from now, not from the time the last one was due, so a late call
    // leads to one sample and not to a burst of them.
    st.nextSampleDue = now + kSampleTicks;
    TakeSample(s);
}

// Forms values and texts only; DrawFigures sends them. It can therefore run while the display is
// frozen.
void ComputeFigures(ConsoleSession& s) {
    ConsoleStatistics& st = s.state.stats;
    const uint8_t bar = s.BarChar();
    const uint16_t n = st.sampleWindow;
    uint16_t idle = RingAverage(st.idleRing, n);
    uint16_t cpu = RingAverage(st.cpuRing, n);
    uint16_t disk = RingAverage(st.diskRing, n);
    uint32_t total32 = static_cast<uint32_t>(idle) + cpu + disk;
    // Three word averages can add up to more than a word holds, and Next takes a word, so the
    // total stops at 65535.
    uint16_t total = total32 > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(total32);
    // With no time counted there is nothing to divide by, and the bars keep the texts they had.
    if (total != 0) {
        // One accumulator runs through the three shares, so the order matters: idle comes last and
        // takes the correction. Disk 1, CPU 1 and idle 6 of 8 give 13, 13 and 75, which is 101, so
        // idle shows 74.
        Percentages share;
        SetPercent(st.top[kDisk], share.Next(disk, total), bar);
        SetPercent(st.top[kCpu], share.Next(cpu, total), bar);
        SetPercent(st.top[kIdle], share.Next(idle, total), bar);
        SetMilliseconds(st.top[kResp], RingAverage(st.respRing, n), bar);
        SetMilliseconds(st.top[kTurn], RingAverage(st.turnRing, n), bar);
        SetMilliseconds(st.top[kThpt], RingAverage(st.thptRing, n), bar);
        if (s.state.panelMode == static_cast<uint8_t>(PanelMode::LinePerformance)) {
            SetMilliseconds(st.line[kLineResp], RingAverage(st.lineRespRing, n), bar);
            SetMilliseconds(st.line[kLineTurn], RingAverage(st.lineTurnRing, n), bar);
            SetMilliseconds(st.line[kLineThpt], RingAverage(st.lineThptRing, n), bar);
            // The line's shares are also taken of the system total, not of the line's own time, so
            // they show how much of the whole the line uses. They need an accumulator of their
            // own, as the first is used up.
            Percentages lineShare;
            SetPercent(st.line[kLineCpu], lineShare.Next(RingAverage(st.lineCpuRing, n), total), bar);
            SetPercent(st.line[kLineDisk], lineShare.Next(RingAverage(st.lineDiskRing, n), total), bar);
        }
    }
    // Idle time is read afresh from the host, while the busy and disk totals are those of the last
    // sample. Busy plus idle gives the time since the reset.
    uint32_t idleNow = s.memory.Dword(s.LineTable(s.Layout().idleTotal));
    SinceResetText(st.sinceResetText, st.prevBusy + idleNow);
    SetSeconds(st.seconds[kSysIdle], idleNow);
    SetSeconds(st.seconds[kSysCpu], st.cpuTotal);
    SetSeconds(st.seconds[kSysDisk], st.prevDisk);
    SetSeconds(st.seconds[kLineCpuSec], st.lineCpuTotal);
    SetSeconds(st.seconds[kLineDiskSec], st.linePrevDisk);
}

void DrawFigures(ConsoleSession& s) {
    ConsoleState& cs = s.state;
    ConsoleStatistics& st = cs.stats;
    // Nothing is marked as sent while frozen, so the first call after the freeze sends whatever
    // changed meanwhile.
    if (cs.displayFrozen != 0) return;
    ScreenWriter w(s);
    for (int i = 0; i < 6; ++i) DrawBar(w, st.top[i], kTopPlaces[i]);
    if (cs.helpShown == 0 && cs.lineControlMode == 0) {
        if (cs.panelMode == static_cast<uint8_t>(PanelMode::LinePerformance)) {
            for (int i = 0; i < 5; ++i) DrawBar(w, st.line[i], kLinePlaces[i]);
            for (int i = 0; i < 5; ++i) {
                SecondsFigure& f = st.seconds[i];
                // A seconds value fills a whole dword and no number is set aside for unsent, so a
                // separate flag tells whether it was sent at all.
                if (f.sent != 0 && f.sentValue == f.value) continue;
                // The text has nine characters and the panel shows the last eight: 123456.78
                // appears as 23456.78.
                w.At(kSecondsPlaces[i].row, kSecondsPlaces[i].column).Text("\x1b[1;33;40m").Bytes(f.text + 1, 8);
                f.sentValue = f.value;
                f.sent = 1;
            }
            if (std::memcmp(st.sinceResetText, st.sinceResetSent, 8) != 0) {
                w.At(22, 66).Text("\x1b[1;33;40m").Bytes(st.sinceResetText, 8);
                std::memcpy(st.sinceResetSent, st.sinceResetText, 8);
            }
        }
    }
    // What is composed goes out before DrawQuantaList starts its own drawing.
    w.Send();
    if (cs.helpShown == 0 && cs.lineControlMode == 0 && cs.panelMode == static_cast<uint8_t>(PanelMode::Memory))
        DrawQuantaList(s);
}

// Switches only the flag and the label; the figures go on being sampled. Both labels are 18
// characters wide, 8 + 2 + 8 for the plain one, so each fully covers the other.
void ToggleFreeze(ConsoleSession& s) {
    s.state.displayFrozen = s.state.displayFrozen != 0 ? 0 : 1;
    ScreenWriter w(s);
    if (s.state.displayFrozen != 0) {
        w.Text("\x1b[2;32H\x1b[0;30;47m Display Snapshot \x1b[0m");
    } else {
        w.Text("\x1b[2;32H\x1b[0;30;47m").Repeat(0xDC, 8).Repeat(' ', 2).Repeat(0xDC, 8).Text("\x1b[0m");
    }
    w.Send();
}

// Clears the host's counters along with the console's copies of them. Both have to go back
// together: a previous total left high would make LowDifference return 0 until the counter caught
// up.
void ResetStatistics(ConsoleSession& s) {
    ConsoleStatistics& st = s.state.stats;
    const HostLayout& L = s.Layout();
    st.prevIdle = st.prevBusy = st.prevDisk = 0;
    st.linePrevDisk = st.linePrevBusy = st.lineCpuTotal = 0;
    s.memory.SetDword(s.LineTable(L.idleTotal), 0);
    // The durations and tags, and the words that follow the tags.
    s.memory.Fill(s.LineTable(L.longQuantaOffset), 40, 0);
    s.memory.Fill(s.LineTable(L.longQuantaTags), 40, 0);
    for (uint16_t* ring : {st.idleRing, st.cpuRing, st.diskRing, st.respRing, st.turnRing, st.thptRing, st.lineCpuRing,
                           st.lineDiskRing, st.lineRespRing, st.lineTurnRing, st.lineThptRing})
        std::memset(ring, 0, kRingEntries * sizeof(uint16_t));
    // The host's block is cleared only in layout variants 0 and 1, and only where the host has
    // one.
    if (L.layoutVariant <= 1 && L.perfBlockOffset != 0)
        s.memory.Fill(FarPtr{L.perfBlockOffset, L.hostDataSegment}, 248, 0);
    for (int n = 0; n <= L.editionLines; ++n) {
        s.memory.SetDword(s.LineTable(static_cast<uint16_t>(L.diskTimes + n * 4)), 0);
        s.memory.SetDword(s.LineTable(static_cast<uint16_t>(L.busyTimes + n * 4)), 0);
    }
    MarkFiguresUnsent(s);
    ComputeFigures(s);
}

// Starts a line's figures from its present totals, so its first sample covers only the time from
// here on. The rings are emptied, as their entries may belong to another line; ringPos stays,
// since the system rings share it.
void StartLineFigures(ConsoleSession& s, uint8_t line) {
    ConsoleStatistics& st = s.state.stats;
    const HostLayout& L = s.Layout();
    st.linePrevDisk = LineDword(s, L.diskTimes, line);
    st.linePrevBusy = LineDword(s, L.busyTimes, line);
    st.lineCpuTotal = st.linePrevBusy - st.linePrevDisk;
    for (uint16_t* ring : {st.lineCpuRing, st.lineDiskRing, st.lineRespRing, st.lineTurnRing, st.lineThptRing})
        std::memset(ring, 0, kRingEntries * sizeof(uint16_t));
}

}  // namespace kesto
