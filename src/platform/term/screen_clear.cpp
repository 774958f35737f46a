/*
 * Picks the clearing method from the character set alone: UTF-8 gives the ANSI sequence, anything
 * else the form feed.
 */
#include "platform/term/screen_clear.h"

namespace kesto::term {

ScreenClear ScreenClearFor(Charset charset) {
    return charset == Charset::Utf8 ? ScreenClear::Ansi : ScreenClear::FormFeed;
}

}  // namespace kesto::term
