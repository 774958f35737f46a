// What a logon leaves in the caller's userlog record: the call's date and
// time as Last On, the call before it at the front of the previous logons,
// and one more call in the count the record screen shows.
#pragma once

#include "frame/dos_values.h"
#include "userlog/user_record.h"

namespace kesto::host {

// The DOS date and time as a record keeps them: the year less 1900, then
// hours and minutes.
LogonStamp StampOf(const DosDate& date, const DosTime& time);

void RecordLogon(const UserRecordView& record, LogonStamp now);

}  // namespace kesto::host
