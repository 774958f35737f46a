/*
 * Turns DOS date and time into a record's stamp, and moves a record's logon history along by one
 * call.
 */
#include "platform/host/logon_stamp.h"

namespace kesto::host {

LogonStamp StampOf(const DosDate& date, const DosTime& time) {
    LogonStamp stamp;
    stamp.date.month = date.month;
    stamp.date.day = date.day;
    stamp.date.yearSince1900 = static_cast<uint8_t>(date.year - 1900);
    stamp.time1 = time.hour;
    stamp.time2 = time.minute;
    return stamp;
}

void RecordLogon(const UserRecordView& record, LogonStamp now) {
    // Runs from the oldest slot down; the other way, slot 0 would be copied into all of them.
    for (int i = kPreviousLogonCount - 1; i > 0; --i) record.SetPreviousLogon(i, record.PreviousLogon(i - 1));
    record.SetPreviousLogon(0, record.LastOn());
    record.SetLastOn(now);
    // The count stays at 65535 instead of wrapping to 0.
    if (record.CallsTotal() < 0xFFFF) record.SetCallsTotal(static_cast<uint16_t>(record.CallsTotal() + 1));
}

}  // namespace kesto::host
