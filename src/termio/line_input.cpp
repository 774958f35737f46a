#include "termio/line_input.h"

#include "frame/session.h"

namespace kesto {

// FIXME: the editing keys follow in the next change.
std::optional<uint8_t> InputCommandLine(Session&, Echo) { return 0; }
uint8_t InputLine(Session&, uint8_t) { return 0; }

std::span<const uint8_t> InputText(const Session& s) {
    return {s.state.input.lineBuffer, s.state.input.lineLength};
}

}  // namespace kesto
