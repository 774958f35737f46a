// The help file KESTO.HLP a new data directory gets; the host shows it for
// the full-screen editor.
#pragma once

namespace kesto::app {

extern const char kHelpText[];

}  // namespace kesto::app
