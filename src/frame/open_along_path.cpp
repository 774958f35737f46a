#include "frame/open_along_path.h"

#include "frame/session.h"

namespace kesto {

// FIXME: the search along VORNPATH= follows in the next change.
HandleResult OpenAlongPath(Session& s, const uint8_t* name) { return OpenFile(s, name); }

}  // namespace kesto
