// FIXME: batch files are not part of this build yet; the batch processor
// replaces this file. Until then no batch file ever starts, so no line ever
// comes from one.
#include "shell/batch.h"

namespace kesto {

void BatchBreakCheck(Session& s) { s.state.shell.breakSeen = 0; }

std::optional<uint8_t> ReadBatchLine(Session& s) {
    s.state.shell.batchActive = 0;
    return std::nullopt;
}

bool StartBatchFile(Session&) { return false; }

void EndBatchFile(Session& s) { s.state.shell.batchActive = 0; }

void SuspendBatchFile(Session&) {}

bool ResumeBatchFile(Session&) { return true; }

}  // namespace kesto
