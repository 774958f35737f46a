/*
 * Applies a template file to the record being edited, and adds new users. For a template,
 * characters flow from a block-wise file source through the template reader into the session's
 * record, which is then committed. Adding a user first commits the record at hand, gets a record
 * number for the name from the host, fills the session's buffer with a fresh record and commits
 * that.
 */
#include "userlog/templates.h"

#include "frame/dos_client.h"
#include "platform/memory/ascii.h"
#include "termio/block_file.h"
#include "termio/dos_error_text.h"
#include "termio/keys.h"
#include "termio/line_input.h"
#include "termio/open_along_path.h"
#include "termio/output.h"
#include "userlog/template_reader.h"
#include "userlog/userlog_file.h"

namespace kesto {

namespace {

const char kWhichTemplate[] = "\rWhich Template to use? \x80";
const char kFormatError[] = "\r*** Template Format Error, Press Any Key\x80";
const char kAddPrompt[] = "\rName of User to Add (CR to abort): \x80";
const char kDuplicate[] = "\r*** Duplicate of existing name, cannot add ***";

constexpr size_t kTemplateDigit = 4;  // where the template's character goes in its name
constexpr uint8_t kCtrlZ = 0x1A;

// A template file read block by block through one 512-byte buffer; the
// first failed read ends it and is kept for the report.
class FileTemplateSource final : public TemplateSource {
public:
    FileTemplateSource(UserlogSession& s, uint16_t handle) : s_(s), handle_(handle) {}

    uint8_t Next() override {
        if (ended_) return 0;
        // at_ starts at the block size, so the first call loads block 0 before a character is
        // taken.
        if (at_ == kBlockSize) {
            error_ = ReadBlock(s_, handle_, block_, buffer_);
            // The template reader sees just the 0 and reports a normal end, so the caller has to
            // ask Error() to tell a failed read from a finished file.
            if (error_ != DosError::None) {
                ended_ = true;
                return 0;
            }
            ++block_;
            at_ = 0;
        }
        const uint8_t c = buffer_[at_++];
        if (c == 0 || c == kCtrlZ) {
            ended_ = true;
            return 0;
        }
        return c;
    }

    DosError Error() const { return error_; }

private:
    UserlogSession& s_;
    uint16_t handle_;
    uint32_t block_ = 0;
    size_t at_ = kBlockSize;
    bool ended_ = false;
    DosError error_ = DosError::None;
    uint8_t buffer_[kBlockSize] = {};
};

}  // namespace

After ApplyTemplate(UserlogSession& s) {
    PrintConst(s, kWhichTemplate);
    const uint8_t typed = GetCharacter(s);
    if (typed == keys::kCr) return After::Prompt;
    const uint8_t c = AsciiUpper(typed);
    PrintChar(s, c);
    uint8_t name[] = "USERn.TMP";
    name[kTemplateDigit] = c;
    DosResult<uint16_t> handle = OpenAlongPath(s, name);
    if (!handle) {
        ShowDosErrorAndWait(s, handle.Error(), name);
        return After::Prompt;
    }
    s.host.Yield();
    SyncLiveCopy(s);
    FileTemplateSource source(s, *handle);
    const TemplateOutcome outcome = ReadTemplate(source, s.Record());
    // Marked ahead of the returns below: entries stored before a read or format error stay in the
    // record and must still count as a change.
    if (outcome.changed) s.state.recordModified = 1;
    const DosError closed = CloseFile(s, *handle);
    // The close has been tried by now whatever the outcome, and a read error is reported ahead of
    // a close error.
    if (source.Error() != DosError::None) return Fail(s, source.Error());
    if (closed != DosError::None) return Fail(s, closed);
    if (outcome.end == TemplateEnd::FormatError) {
        PrintConst(s, kFormatError);
        GetKey(s);
        return After::Prompt;
    }
    // The flag may also be left over from an earlier edit, which is then committed even when the
    // template stored nothing.
    if (s.state.recordModified == 0) return After::Prompt;
    if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    return After::Record;
}

After AddUser(UserlogSession& s) {
    if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    PrintConst(s, kAddPrompt);
    const uint8_t length = InputLine(s, kNameMaxLength);
    if (length == 0) return After::Prompt;
    uint8_t name[kNameMaxLength + 1] = {};
    std::span<const uint8_t> text = InputText(s);
    for (size_t i = 0; i < length; ++i) name[i] = AsciiUpper(text[i]);
    DosResult<uint32_t> last = LastRecordNumber(s);
    if (!last) return Fail(s, last.Error());
    const IndexResult index = s.host.IndexUserName(name, static_cast<uint16_t>(*last + 1));
    if (index.duplicate) {
        PrintConst(s, kDuplicate);
        return After::Prompt;
    }
    // The record numbers and the buffer are replaced only once the host has accepted the name, so
    // a duplicate leaves the present record selected.
    s.state.currentRecord = index.record;
    s.state.loadedRecord = index.record;
    s.state.loggedOnLine = 0;
    s.state.recordBuffer = NewUserRecord({reinterpret_cast<const char*>(name), length});
    s.state.recordModified = 1;
    if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    s.host.Yield();
    return LoadCurrent(s, After::Record);
}

}  // namespace kesto
