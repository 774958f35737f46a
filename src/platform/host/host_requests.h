// The host requests a tool makes beyond logging and the full screen: the
// line's activity text and the host's version text.
#pragma once

#include <cstdint>

#include "frame/host_services.h"

namespace kesto::host {

class LineServices;

// The host's version text for a host interface version: two digits, the
// release and its revision ("23" for 0xC3).
const char* HostVersionText(uint8_t hostVersion);

// Answers a request; 0xFFFF for one the host does not know.
uint16_t ServeHostRequest(LineServices& line, HostRequestCode code, uint8_t* buffer);

}  // namespace kesto::host
