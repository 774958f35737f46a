#include "platform/host/window_size.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/memory/host_memory.h"

namespace kesto::host {
namespace {

struct SizeCase {
    const char* name;
    uint8_t storedWidth, storedMore;
    std::optional<term::ScreenSize> window;
    uint8_t width, more;
};

TEST(WindowSize, FillsOnlyWhatTheCallerLeftAtAuto) {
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
        auto memory = std::make_unique<HostMemory>();
        CallerRecordView record(*memory, FarPtr{0, 0x1000});
        record.SetWidth(row.storedWidth);
        record.SetMore(row.storedMore);
        ApplyWindowSize(record, row.window);
        EXPECT_EQ(record.Width(), row.width);
        EXPECT_EQ(record.More(), row.more);
    }
}

TEST(WindowSize, ComesOutOfTheRecordBeforeItIsStored) {
    auto memory = std::make_unique<HostMemory>();
    CallerRecordView live(*memory, FarPtr{0, 0x1000});
    live.SetWidth(0);
    live.SetMore(0);
    const AppliedWindowSize applied = ApplyWindowSize(live, term::ScreenSize{100, 40});
    UserRecord stored;
    const UserRecordView v = stored.View();
    v.SetWidth(100);  // as the call left it
    v.SetMore(30);    // the caller chose 31 lines during the call
    RemoveWindowSize(v, applied);
    EXPECT_EQ(v.Width(), 0);
    EXPECT_EQ(v.More(), 30);
}

}  // namespace
}  // namespace kesto::host
