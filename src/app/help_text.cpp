/*
 * Holds the editor's key list as a single string, which InitDataDir writes to KESTO.HLP.
 */
#include "app/help_text.h"

namespace kesto::app {

// The header's extern declaration must come first: a const array would otherwise be private to
// this file and fail to link. The text is streamed as a C string, so a NUL inside it would cut the
// help short.
const char kHelpText[] =
    "KESTO full-screen editor - keys\r\n"
    "\r\n"
    "  Arrows, or Ctrl-E Ctrl-X Ctrl-O Ctrl-D    move the cursor (Ctrl-S = left)\r\n"
    "  Ctrl-Left / Ctrl-Right, or Ctrl-A Ctrl-F  word left / right\r\n"
    "  Home, or Ctrl-W          line start; again: window top; again: text start\r\n"
    "  End, or Ctrl-P           line end; again: window end; again: text end\r\n"
    "  PgUp / PgDn, or Ctrl-R Ctrl-C             page up / down\r\n"
    "  Ins, or Ctrl-V           insert or overwrite\r\n"
    "  Del, or Ctrl-G           delete the character at the cursor\r\n"
    "  Backspace                delete the character before the cursor\r\n"
    "  Ctrl-Y                   delete the line\r\n"
    "  Ctrl-End, or Ctrl-K      delete to the end of the line\r\n"
    "  Ctrl-B                   redraw the screen\r\n"
    "  Ctrl-Z                   this help\r\n"
    "  Esc                      leave the editor (you are asked whether to save)\r\n";

}  // namespace kesto::app
