// Importing the host's layout and settings at every invocation.
#pragma once

#include <cstdint>

#include "frame/session.h"

namespace kesto {

// Copies VORNPATH= from the host's environment, upper-cased, into
// searchPathValue; empty when absent.
void ReadSearchPath(Session& s);
// Fills the shared HostLayout from the host information table.
void ImportHostInfo(Session& s);
// Takes the country's date order, separators and clock from DOS.
void ReadCountry(Session& s);

}  // namespace kesto
