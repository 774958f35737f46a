/*
 * Advances the count in the file first, then in the live copies and the statistics text, so a
 * store error returns before host memory changes. KeepFilesCallerNumber works the other way,
 * taking the file's count into a record about to be saved.
 */
#include "platform/host/caller_number.h"

#include <utility>

#include "platform/host/stats_texts.h"
#include "userlog/user_record.h"

namespace kesto::host {

namespace {

constexpr uint32_t kSysopRecord = 0;

}  // namespace

StoreValue<uint32_t> AdvanceCallerNumber(Host& host, UserlogStore& userlog) {
    // No host service is called from the read to the write, so no other
    // line's logon can come between them.
    StoreValue<UserRecord> sysop = userlog.ReadRecord(kSysopRecord);
    if (!sysop) return {std::nullopt, sysop.error};
    const uint32_t number = std::as_const(*sysop.value).View().TotalCallerNumber() + 1;
    sysop.value->View().SetTotalCallerNumber(number);
    if (StoreResult written = userlog.WriteRecord(kSysopRecord, *sysop.value); !written)
        return {std::nullopt, written.error};
    for (int line = 0; line < kMaxLines; ++line) {
        const HostLine& l = host.Line(line);
        // Skips lines without a logged-on SYSOP, and those whose caller context is null.
        if (!l.authenticated || l.userRecord != kSysopRecord || host.Map().CallerContext(line).IsNull()) continue;
        // The whole record is read and written back so that its other live fields survive.
        UserRecord live;
        host.Memory().Read(host.Map().CallerRecord(line), live.bytes);
        live.View().SetTotalCallerNumber(number);
        host.Memory().Write(host.Map().CallerRecord(line), live.bytes);
    }
    WriteNextCallNumber(host.Memory(), host.Map().StatsText(), number + 1);
    return {number, {}};
}

void KeepFilesCallerNumber(const UserlogStore& userlog, UserRecord& sysop) {
    StoreValue<UserRecord> stored = userlog.ReadRecord(kSysopRecord);
    // If the read fails, the record keeps the count it came with.
    if (stored) sysop.View().SetTotalCallerNumber(std::as_const(*stored.value).View().TotalCallerNumber());
}

}  // namespace kesto::host
