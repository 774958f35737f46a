// DOS searches through the line's own transfer area, and probing a path.
#include "shell/paths/paths_search.h"

#include "frame/dos_client.h"
#include "frame/find_record.h"
#include "platform/memory/little_endian.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_text.h"

namespace kesto {

namespace {

uint16_t RecordWord(const ShellSession& s, size_t at) { return LoadLe16(s.state.paths.searchRecord, at); }

}  // namespace

DosError FindFirst(ShellSession& s, const uint8_t* pattern, uint8_t attributes) {
    return SearchFirst(s, s.state.paths.searchRecord, pattern, attributes);
}

DosError FindSubdirectories(ShellSession& s, const uint8_t* pattern, WalkStep step) {
    uint16_t options = kSearchWalkSubdirectories | (step == WalkStep::Start ? kSearchNewWalk : 0);
    return SearchFirst(s, s.state.paths.searchRecord, pattern, kAttrHidden | kAttrSystem | kAttrDirectory | options);
}

DosError FindNext(ShellSession& s) { return SearchNext(s, s.state.paths.searchRecord); }

uint8_t FoundAttributes(const ShellSession& s) { return s.state.paths.searchRecord[find_record::kAttribute]; }
uint16_t FoundTime(const ShellSession& s) { return RecordWord(s, find_record::kTime); }
uint16_t FoundDate(const ShellSession& s) { return RecordWord(s, find_record::kDate); }
uint32_t FoundSize(const ShellSession& s) {
    return RecordWord(s, find_record::kFileSize) | (uint32_t{RecordWord(s, find_record::kFileSize + 2)} << 16);
}

const uint8_t* FoundName(const ShellSession& s) {
    // DOS terminates the 13-byte field; the record's last byte keeps a
    // malformed answer bounded.
    uint8_t* record = s.state.paths.searchRecord;
    record[kSearchRecordSize - 1] = 0;
    return record + find_record::kName;
}

ProbeResult ProbePath(ShellSession& s, const uint8_t* path) {
    if (path_text::IsRoot(path)) return ProbeResult{ProbeKind::Found, kAttrDirectory};
    // Only the first match is asked for: a pattern's probe describes one
    // entry, not the whole directory, and leaves no search open.
    if (SearchFirst(s, s.state.paths.searchRecord, path, kAttrDirectory | kSearchFirstOnly) != DosError::None) {
        return ProbeResult{};
    }
    uint8_t attributes = FoundAttributes(s);
    if ((attributes & kAttrDevice) != 0) return ProbeResult{ProbeKind::Device, attributes};
    return ProbeResult{ProbeKind::Found, attributes};
}

}  // namespace kesto
