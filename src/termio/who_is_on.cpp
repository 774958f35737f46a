#include "termio/who_is_on.h"

#include "termio/output.h"

namespace kesto {

void ShowWhoIsOn(IoSession& s) {
    // The parameter "/0" goes in lineBuffer, where the host expects it.
    uint8_t* text = s.input.lineBuffer;
    text[0] = '/';
    text[1] = '0';
    text[2] = 0;
    s.host.RunHostFunction(kHostFunctionWhoIsOn, text);
    PrintChar(s, '\r');
}

}  // namespace kesto
