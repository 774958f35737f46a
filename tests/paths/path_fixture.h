// A test session whose DOS calls go to a FakeDos, with helpers that take and
// give std::string paths.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "fake_dos.h"
#include "shell/paths/paths.h"
#include "support/test_session.h"

namespace kesto::testing {

// Lets path tests run the real path code against a fake DOS and read the results as plain strings.
// The fixture's constructor forwards the session's DOS calls to the fake. A test then sets the
// home directory and level, may change directory, and builds paths, all on the one path state
// inside the session.
struct Built {
    BuildStatus status;
    std::string path;
    bool wildcards;
};

class PathFixture : public ::testing::Test {
protected:
    PathFixture() {
        t.host().dos = [this](DosRegisters& regs) { dos.Call(regs); };
    }

    ShellSession& s() { return t.session(); }
    PathState& paths() { return t.state().shell.paths; }

    static const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
    static const uint8_t* Bytes(const std::string& text) { return Bytes(text.c_str()); }
    static std::string Text(const uint8_t* bytes) { return reinterpret_cast<const char*>(bytes); }

    void Home(const std::string& dir, uint8_t level) {
        // A failed ASSERT returns from this helper alone: the level stays unset and the test body
        // runs on.
        ASSERT_TRUE(SetHomeDir(s(), Bytes(dir))) << dir;
        paths().accessLevel = level;
    }
    void ChangeDir(const std::string& dir) { ASSERT_TRUE(SetDriveCurrentDir(s(), Bytes(dir))) << dir; }

    Built Build(const std::string& name) {
        PathBuffer out;
        BuildResult r = BuildFullPath(s(), Bytes(name), out);
        return Built{r.status, Text(out), r.wildcards};
    }

    TestSession t;
    FakeDos dos;
};

}  // namespace kesto::testing
