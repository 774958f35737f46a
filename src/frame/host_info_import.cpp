#include "frame/host_info_import.h"

namespace kesto {

// FIXME: the full import of every layout variant comes with the host
// information work; until then only what the frame needs is read.
void ReadSearchPath(Session& s) { s.shared.searchPathValue[0] = 0; }

void ImportHostInfo(Session& s) {
    FarPtr table = s.HostInfoTable();
    HostLayout& layout = s.shared.layout;
    layout.hostDataSegment = table.segment;
    layout.clearTextOffset = s.memory.Word(table + hostinfo::kClearTextOffset);
    layout.clearTextSegment = s.memory.Word(table + hostinfo::kClearTextSegment);
}

void ReadCountry(Session& s) { s.state.frame.country = CountrySettings{}; }

}  // namespace kesto
