#include "platform/host/caller_number.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/host/stats_texts.h"
#include "support/scripted_host.h"

namespace kesto::host {
namespace {

uint32_t CountIn(const UserRecord& record) { return std::as_const(record).View().TotalCallerNumber(); }

class CallerNumberTest : public ::testing::Test {
protected:
    UserRecord LiveCopy(int line) {
        UserRecord live;
        h.Host().Memory().Read(h.Host().Map().CallerRecord(line), live.bytes);
        return live;
    }
    // The SYSOP on a line, with his live copy of record 0.
    void SysopOn(int line, uint32_t count) {
        UserRecord live = *store.ReadRecord(0).value;
        live.View().SetTotalCallerNumber(count);
        h.Host().Memory().Write(h.Host().Map().CallerRecord(line), live.bytes);
        h.Host().Line(line).authenticated = true;
        h.Host().Line(line).userRecord = 0;
    }
    std::string NextCallText() {
        std::string text(10, '\0');
        h.Host().Memory().Read(h.Host().Map().StatsText() + statstext::kNextCallNumber,
                               {reinterpret_cast<uint8_t*>(text.data()), text.size()});
        return text;
    }

    testing::ScriptedHost h;
    UserlogStore store = std::move(*UserlogStore::Create(h.DataDir().Path(), {}).value);
};

TEST_F(CallerNumberTest, EachLogonCountsInTheFileInTheSysopsLiveCopiesAndInTheNextCallText) {
    SysopOn(2, 0);
    for (uint32_t expected : {1u, 2u, 3u}) {
        SCOPED_TRACE(expected);
        StoreValue<uint32_t> number = AdvanceCallerNumber(h.Host(), store);
        ASSERT_TRUE(number) << number.error;
        EXPECT_EQ(*number.value, expected);
        EXPECT_EQ(CountIn(*store.ReadRecord(0).value), expected);
        EXPECT_EQ(CountIn(LiveCopy(2)), expected);
        EXPECT_EQ(NextCallText(), std::string(9, ' ') + std::to_string(expected + 1));
    }
    // A line whose caller is someone else keeps its record as it is.
    EXPECT_EQ(CountIn(LiveCopy(3)), 0u);
}

TEST_F(CallerNumberTest, ALiveCopyGoingBackKeepsTheCountOfTheFile) {
    // The SYSOP logged on at call 1; two more calls came, and the userlog
    // editor's "#" set 500 in the file since.
    SysopOn(1, 1);
    UserRecord sysop = *store.ReadRecord(0).value;
    sysop.View().SetTotalCallerNumber(500);
    ASSERT_TRUE(store.WriteRecord(0, sysop));
    UserRecord live = LiveCopy(1);
    KeepFilesCallerNumber(store, live);
    EXPECT_EQ(CountIn(live), 500u);
}

}  // namespace
}  // namespace kesto::host
