// The shell against the real DOS stand-in over temporary drive folders: C:
// (and D: when asked for), a folder beside them that must stay untouched,
// a fixed machine clock in UTC, and helpers that run command lines and
// return exactly what the caller's terminal shows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "shell/loop/shell.h"
#include "support/temp_dir.h"
#include "support/test_session.h"

namespace kesto::testing {

struct ShellRun {
    Next next;
    std::string output;
};

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture();
    ~ShellFixture() override;

    // The DOS stand-in over the drive folders; built on first use so a test
    // may change config_ before.
    dos::Dos& Dos();

    // Sets up the line as an invocation does up to the tool: host layout,
    // country, then the OPTDATA switches and the home directory.
    void Enter(std::string_view optData);

    // Runs one command line through ExecuteLine; the output is only what
    // this line printed.
    ShellRun Run(std::string_view line);
    // The same with keys typed for the command to read.
    ShellRun Run(std::string_view line, std::string_view keys);

    // A whole invocation through Invoke; the output is everything the
    // terminal received.
    std::string Invoke(std::string_view optData, std::string_view keys);

    // Files and folders below the drive folder C: (host paths, relative).
    std::filesystem::path HostC() const { return c_.Path(); }
    void WriteC(std::string_view relative, std::string_view content = "x") const;
    void MakeDirC(std::string_view relative) const;
    bool ExistsC(std::string_view relative) const;
    // Sets a file's time (UTC) so listings are stable.
    void StampC(std::string_view relative, int year, int month, int day, int hour, int minute) const;
    // Every path below a folder with its size, to show nothing there changed.
    static std::vector<std::string> Snapshot(const std::filesystem::path& folder);

    TestSession& Ts() { return ts_; }
    ShellSession& S() { return ts_.session(); }
    ShellLineState& State() { return ts_.state().shell; }

    // The machine's clock as DOS starts from it: 1995-06-15 14:05:09.00 UTC
    // (a Thursday).
    static std::chrono::system_clock::time_point FixedNow();

    TempDir c_;
    TempDir d_;
    TempDir outside_;
    dos::DosConfig config_;
    TestSession ts_;

private:
    std::unique_ptr<dos::Dos> dos_;
    std::string savedTz_;
    bool hadTz_ = false;
};

}  // namespace kesto::testing
