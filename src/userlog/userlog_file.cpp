/*
 * Maps record numbers to byte offsets and moves whole records between the host's userlog handle
 * and the session's single record buffer. A read first seeks to the end to learn the last number,
 * then seeks back, so the seek to the record must come directly before the transfer. loadedRecord
 * ties the buffer to its record number; reads maintain it and writes leave it alone.
 */
#include "userlog/userlog_file.h"

#include "frame/dos_client.h"

namespace kesto {

namespace {

uint16_t Handle(const UserlogSession& s) { return s.shared.layout.userlogHandle; }

// Byte position n × 512, in 32 bits as the record numbers are.
uint32_t RecordPosition(uint32_t n) { return n * static_cast<uint32_t>(kUserRecordSize); }

}  // namespace

DosResult<uint32_t> LastRecordNumber(UserlogSession& s) {
    DosResult<uint32_t> end = SeekHandle(s, Handle(s), SeekOrigin::End, 0);
    if (!end) return end.Error();
    // A 1300-byte file gives 1300 / 512 = 2 records, so the last is 1. Below 512 bytes the
    // quotient is 0 and the unsigned subtraction wraps to 0xFFFFFFFF, which is kNoLastRecord.
    return *end / static_cast<uint32_t>(kUserRecordSize) - 1u;
}

RecordRead ReadUserRecord(UserlogSession& s, uint32_t n) {
    DosResult<uint32_t> last = LastRecordNumber(s);
    if (!last) return {ReadOutcome::Failed, last.Error()};
    if (*last == kNoLastRecord || n > *last) {
        // An empty userlog has no record to be on at all.
        if (*last == kNoLastRecord) return {ReadOutcome::Failed, DosError::ReadFault};
        // This return comes before loadedRecord is cleared, so the record already in the buffer
        // stays loaded.
        return {ReadOutcome::PastEnd};
    }
    s.state.loadedRecord = kNoRecordLoaded;
    DosResult<uint32_t> at = SeekHandle(s, Handle(s), SeekOrigin::Start, RecordPosition(n));
    if (!at) return {ReadOutcome::Failed, at.Error()};
    uint8_t* buffer = s.state.recordBuffer.bytes.data();
    DosResult<uint16_t> read = ReadHandle(s, Handle(s), buffer, static_cast<uint16_t>(kUserRecordSize));
    if (!read) return {ReadOutcome::Failed, read.Error()};
    if (*read != kUserRecordSize) return {ReadOutcome::Failed, DosError::ReadFault};
    s.state.loadedRecord = n;
    s.host.Yield();
    return {ReadOutcome::Loaded};
}

DosError WriteUserRecord(UserlogSession& s, uint32_t n) {
    DosResult<uint32_t> at = SeekHandle(s, Handle(s), SeekOrigin::Start, RecordPosition(n));
    if (!at) return at.Error();
    const uint8_t* buffer = s.state.recordBuffer.bytes.data();
    DosResult<uint16_t> written = WriteHandle(s, Handle(s), buffer, static_cast<uint16_t>(kUserRecordSize));
    if (!written) return written.Error();
    if (*written != kUserRecordSize) return DosError::DiskFull;
    return DosError::None;
}

}  // namespace kesto
