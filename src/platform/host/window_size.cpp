/*
 * Fills a caller record's zero width and More from the terminal's window, and later tells these
 * values from the caller's own by comparing the record with the AppliedWindowSize returned
 * earlier.
 */
#include "platform/host/window_size.h"

#include <algorithm>

namespace kesto::host {

AppliedWindowSize ApplyWindowSize(CallerRecordView record, std::optional<term::ScreenSize> size) {
    AppliedWindowSize applied;
    if (!size) return applied;
    if (record.Width() == 0 && size->columns > 0) {
        applied.width = static_cast<uint8_t>(std::min<uint16_t>(size->columns, 255));
        record.SetWidth(*applied.width);
    }
    // More counts the screen's lines less the one the prompt takes.
    if (record.More() == 0 && size->rows > 1) {
        // The field is one byte, so the value is capped: 25 rows give 24, and 300 give 255 where a
        // bare cast would give 43.
        applied.more = static_cast<uint8_t>(std::min<uint16_t>(size->rows - 1, 255));
        record.SetMore(*applied.more);
    }
    return applied;
}

AppliedWindowSize ReapplyWindowSize(CallerRecordView record, const AppliedWindowSize& applied,
                                    std::optional<term::ScreenSize> size) {
    if (!size) return applied;
    // Back to 0 first, because ApplyWindowSize fills only fields that are 0.
    if (applied.width && record.Width() == *applied.width) record.SetWidth(0);
    if (applied.more && record.More() == *applied.more) record.SetMore(0);
    return ApplyWindowSize(record, size);
}

void RemoveWindowSize(const UserRecordView& record, const AppliedWindowSize& applied) {
    if (applied.width && record.Width() == *applied.width) record.SetWidth(0);
    if (applied.more && record.More() == *applied.more) record.SetMore(0);
}

}  // namespace kesto::host
