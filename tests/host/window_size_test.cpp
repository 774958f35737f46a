/*
 * Checks how a terminal's window size fills the caller's screen width and More where they are
 * stored as 0, which means auto. ApplyWindowSize writes the values and returns what it applied;
 * ReapplyWindowSize uses that to move only the fields that still follow the window, and
 * RemoveWindowSize uses it to put auto back before the record is stored. The last test takes the
 * same path through a host, where the line itself picks up a resize.
 */
#include "platform/host/window_size.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/host/host.h"
#include "platform/host/line_services.h"
#include "platform/memory/host_memory.h"

namespace kesto::host {
namespace {

// A caller record in host memory with its stored screen width and More.
struct LiveRecord {
    // The member initializers run before this body, so the view already points into live memory
    // here.
    LiveRecord(uint8_t width, uint8_t more) {
        view.SetWidth(width);
        view.SetMore(more);
    }
    // Must be declared before view, whose initializer dereferences it.
    std::unique_ptr<HostMemory> memory = std::make_unique<HostMemory>();
    CallerRecordView view{*memory, FarPtr{0, 0x1000}};
};

struct SizeCase {
    const char* name;
    uint8_t storedWidth, storedMore;
    std::optional<term::ScreenSize> window;
    uint8_t width, more;
};

TEST(WindowSize, FillsOnlyWhatTheCallerLeftAtAuto) {
    // More is one less than the rows, so 40 rows give 39. Both fields are bytes: 400 columns and
    // 300 - 1 lines each end at 255.
    const SizeCase cases[] = {
        {"both auto take the window", 0, 0, term::ScreenSize{100, 40}, 100, 39},
        {"a stored width stays", 80, 0, term::ScreenSize{100, 40}, 80, 39},
        {"a stored length stays", 0, 23, term::ScreenSize{100, 40}, 100, 23},
        {"no window size leaves auto", 0, 0, std::nullopt, 0, 0},
        {"an unknown dimension leaves auto", 0, 0, term::ScreenSize{0, 0}, 0, 0},
        {"a huge window is cut to a byte", 0, 0, term::ScreenSize{400, 300}, 255, 255},
    };
    for (const SizeCase& row : cases) {
        SCOPED_TRACE(row.name);
        LiveRecord live(row.storedWidth, row.storedMore);
        ApplyWindowSize(live.view, row.window);
        EXPECT_EQ(live.view.Width(), row.width);
        EXPECT_EQ(live.view.More(), row.more);
    }
}

TEST(WindowSize, ComesOutOfTheRecordBeforeItIsStored) {
    LiveRecord live(0, 0);
    const AppliedWindowSize applied = ApplyWindowSize(live.view, term::ScreenSize{100, 40});
    UserRecord stored;
    const UserRecordView v = stored.View();
    v.SetWidth(100);  // as the call left it
    v.SetMore(30);    // the caller chose 31 lines during the call
    // The width still equals the applied 100, so it goes back to 0; More is 30 instead of the
    // applied 39, so it stays.
    RemoveWindowSize(v, applied);
    EXPECT_EQ(v.Width(), 0);
    EXPECT_EQ(v.More(), 30);
}

struct ResizeCase {
    const char* name;
    uint8_t storedWidth, storedMore;          // the record at logon
    std::optional<term::ScreenSize> atLogon;  // the window then
    std::optional<uint8_t> callerWidth;       // set by the caller during the call
    std::optional<term::ScreenSize> resized;  // the window now
    uint8_t width, more;                      // the record after
};

TEST(WindowSize, AResizeDuringTheCallMovesOnlyWhatFollowsTheWindow) {
    const ResizeCase cases[] = {
        {"both follow the window", 0, 0, term::ScreenSize{80, 24}, {}, term::ScreenSize{120, 50}, 120, 49},
        {"a stored width stays", 80, 0, term::ScreenSize{100, 24}, {}, term::ScreenSize{120, 50}, 80, 49},
        {"a stored length stays", 0, 23, term::ScreenSize{100, 40}, {}, term::ScreenSize{120, 50}, 120, 23},
        {"the caller's own width stays", 0, 0, term::ScreenSize{80, 24}, 132, term::ScreenSize{120, 50}, 132, 49},
        {"a window first told after logon", 0, 0, std::nullopt, {}, term::ScreenSize{120, 50}, 120, 49},
        {"no size known leaves the record", 0, 0, term::ScreenSize{80, 24}, {}, std::nullopt, 80, 23},
        {"an unknown dimension goes back to auto", 0, 0, term::ScreenSize{80, 24}, {}, term::ScreenSize{0, 50}, 0, 49},
    };
    for (const ResizeCase& row : cases) {
        SCOPED_TRACE(row.name);
        LiveRecord record(row.storedWidth, row.storedMore);
        CallerRecordView& live = record.view;
        AppliedWindowSize applied = ApplyWindowSize(live, row.atLogon);
        if (row.callerWidth) live.SetWidth(*row.callerWidth);
        // The result replaces applied, because the removal below must compare with what stands in
        // the record now. Where the caller set 132 over an applied 80, the width no longer follows
        // the window, while More goes from 23 to 49.
        applied = ReapplyWindowSize(live, applied, row.resized);
        EXPECT_EQ(live.Width(), row.width);
        EXPECT_EQ(live.More(), row.more);
        // What went back to the userlog is what was stored, and the caller's
        // own change.
        UserRecord stored;
        const UserRecordView v = stored.View();
        v.SetWidth(live.Width());
        v.SetMore(live.More());
        RemoveWindowSize(v, applied);
        // A width that came from the window is back at 0 here, even in the row where no new size
        // is known and 80 stayed in the record.
        EXPECT_EQ(v.Width(), row.callerWidth.value_or(row.storedWidth));
        EXPECT_EQ(v.More(), row.storedMore);
    }
}

// A terminal whose window the test changes.
class ResizableTerminal : public term::Terminal {
public:
    // Output is accepted and dropped; only the size matters to this test.
    bool Send(std::span<const uint8_t>) override { return true; }
    std::optional<term::ScreenSize> KnownScreenSize() const override { return size; }
    term::ScreenSize size{80, 24};
};

TEST(WindowSize, TheLineTakesANewWindowWhenItNextRuns) {
    HostOptions options;
    options.clock = ClockMode::Virtual;
    Host h(options);
    ResizableTerminal terminal;
    std::vector<int> widths;
    h.StartLine(1, &terminal, [&](LineServices& line) {
        CallerRecordView record(h.Memory(), h.Map().CallerRecord(1));
        record.SetWidth(0);
        record.SetMore(0);
        // Before the caller's record is on the line, a resize writes nothing.
        line.WaitKey();
        widths.push_back(record.Width());
        // From here on the line knows what it applied: 100 by 30 gives width 100 and More 29, and
        // the second resize may replace both.
        line.Line().windowApplied = ApplyWindowSize(record, terminal.KnownScreenSize());
        line.WaitKey();
        widths.push_back(record.Width());
    });
    // The window changes while the line waits for a key; the key then lets it run and note the
    // width it sees.
    h.GetScheduler().At(10, [&] {
        terminal.size = {100, 30};
        h.WindowChanged(1);
        h.DeliverKey(1, 'a');
    });
    h.GetScheduler().At(20, [&] {
        terminal.size = {132, 40};
        h.WindowChanged(1);
        h.DeliverKey(1, 'b');
    });
    h.Run();
    EXPECT_EQ(widths, (std::vector<int>{0, 132}));
    EXPECT_EQ(CallerRecordView(h.Memory(), h.Map().CallerRecord(1)).More(), 39);
}

}  // namespace
}  // namespace kesto::host
