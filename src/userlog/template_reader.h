// The template reader: field entries "(" letter ... "=" value read from a
// template file's characters and stored in a record. Pure: the characters
// come from a source, the record is the only thing written.
#pragma once

#include <cstdint>
#include <span>

#include "userlog/user_record.h"

namespace kesto {

// A template file's characters in order; 0 once the file has ended, for
// good (a Ctrl-Z or a 0 byte ends it as the physical end does).
class TemplateSource {
public:
    virtual uint8_t Next() = 0;

protected:
    ~TemplateSource() = default;
};

// The characters of a text held in memory.
class TextTemplateSource final : public TemplateSource {
public:
    explicit TextTemplateSource(std::span<const uint8_t> text) : text_(text) {}
    uint8_t Next() override;

private:
    std::span<const uint8_t> text_;
    size_t at_ = 0;
    bool ended_ = false;
};

enum class TemplateEnd : uint8_t { Ended, FormatError };

struct TemplateOutcome {
    TemplateEnd end = TemplateEnd::Ended;
    bool changed = false;  // at least one entry was stored
};

// Reads entries until the end of the file or the first format error; the
// entries before an error stay stored.
TemplateOutcome ReadTemplate(TemplateSource& source, UserRecordView record);

}  // namespace kesto
