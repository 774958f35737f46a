/*
 * Checks that recording a logon shifts the previous logons down by one, puts the old last-on stamp
 * in slot 0 and adds one to the call count.
 */
#include "platform/host/logon_stamp.h"

#include <gtest/gtest.h>

namespace kesto::host {
namespace {

TEST(LogonStamp, ALogonBecomesLastOnAndPushesTheCallBeforeIntoThePreviousLogons) {
    UserRecord record;
    UserRecordView view = record.View();
    const LogonStamp earlier{{3, 9, 125}, 22, 15};
    view.SetLastOn(earlier);
    view.SetPreviousLogon(0, LogonStamp{{3, 8, 125}, 7, 0});
    view.SetPreviousLogon(8, LogonStamp{{1, 1, 120}, 1, 1});
    view.SetCallsTotal(41);

    const LogonStamp now = StampOf(DosDate{2026, 12, 22, 2}, DosTime{14, 5, 59, 0});
    RecordLogon(view, now);

    // The stamp holds the year less 1900, so 2026 becomes 126, and drops the seconds.
    EXPECT_EQ(view.LastOn(), (LogonStamp{{12, 22, 126}, 14, 5}));
    EXPECT_EQ(view.PreviousLogon(0), earlier);
    EXPECT_EQ(view.PreviousLogon(1), (LogonStamp{{3, 8, 125}, 7, 0}));
    EXPECT_EQ(view.PreviousLogon(8), LogonStamp{});  // the oldest falls off
    EXPECT_EQ(view.CallsTotal(), 42);
}

}  // namespace
}  // namespace kesto::host
