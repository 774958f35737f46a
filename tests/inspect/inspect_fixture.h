// A line with the DOS stand-in over a temporary drive C: behind it, laid out
// as the host lays out its memory, for running the reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "inspect/inspect_session.h"
#include "platform/dos/dos.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace kesto::testing {

class InspectFixture : public ::testing::Test {
protected:
    explicit InspectFixture(host::HostSettings settings = {});

    // The DOS stand-in, built on first use so a test may change config_.
    dos::Dos& Dos();
    InspectSession Inspect() { return InspectSession{{ts_.moduleSession()}, ts_.state().inspect}; }
    // Opens a file of C: through DOS, as another line would hold it open.
    uint16_t Open(const std::string& path);

    TempDir c_;
    TestSession ts_;
    dos::DosConfig config_;

private:
    std::unique_ptr<dos::Dos> dos_;
};

}  // namespace kesto::testing
