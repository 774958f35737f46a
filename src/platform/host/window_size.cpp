#include "platform/host/window_size.h"

#include <algorithm>

namespace kesto::host {

void ApplyWindowSize(CallerRecordView record, std::optional<term::ScreenSize> size) {
    if (!size) return;
    if (record.Width() == 0 && size->columns > 0) {
        record.SetWidth(static_cast<uint8_t>(std::min<uint16_t>(size->columns, 255)));
    }
    // More counts the screen's lines less the one the prompt takes.
    if (record.More() == 0 && size->rows > 1) {
        record.SetMore(static_cast<uint8_t>(std::min<uint16_t>(size->rows - 1, 255)));
    }
}

}  // namespace kesto::host
