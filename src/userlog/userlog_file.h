// The userlog file through the host's open handle: the number of its last
// record, and whole 512-byte records read into and written from the editor's
// record buffer. The host owns the file; the module never opens, truncates or
// closes it.
#pragma once

#include <cstdint>

#include "frame/dos_error.h"
#include "userlog/userlog_session.h"

namespace kesto {

// The userlog holds no record at all.
inline constexpr uint32_t kNoLastRecord = 0xFFFFFFFF;

// File size div 512, minus 1; a trailing partial record does not count.
DosResult<uint32_t> LastRecordNumber(UserlogSession& s);

enum class ReadOutcome : uint8_t { Loaded, PastEnd, Failed };

struct RecordRead {
    ReadOutcome outcome = ReadOutcome::Failed;
    DosError error = DosError::None;  // when Failed
};

// Record n into the buffer, then one turn for the other lines. A record
// number beyond the last is PastEnd and reads nothing. A read error or a
// short read is Failed, and the buffer then holds no record: loadedRecord
// becomes kNoRecordLoaded, so it can never be written over record n.
RecordRead ReadUserRecord(UserlogSession& s, uint32_t n);

// The buffer to record n. A write that moves fewer than 512 bytes is
// DosError::DiskFull.
DosError WriteUserRecord(UserlogSession& s, uint32_t n);

}  // namespace kesto
