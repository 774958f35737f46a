// The system's total caller number: a count of completed logons kept in the
// SYSOP record (record 0) of the userlog. Each logon advances it in the file
// before the caller's own record is read, so a SYSOP who logs on sees his
// own call counted; the live copies of record 0 on the lines where the SYSOP
// is on follow, so the userlog editor shows and keeps the current figure,
// and the statistics text shows the number the next call will get.
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "platform/host/userlog_store.h"

namespace kesto::host {

// One more call: the number this call got, or the store's error (the count
// then stays as it was).
StoreValue<uint32_t> AdvanceCallerNumber(Host& host, UserlogStore& userlog);

// A live copy of record 0 going back to the userlog keeps the file's count:
// logons on other lines and the editor's change may have moved it since the
// copy was taken.
void KeepFilesCallerNumber(const UserlogStore& userlog, UserRecord& sysop);

}  // namespace kesto::host
