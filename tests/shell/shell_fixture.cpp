/*
 * Runs shell commands against real folders on disk, with a fixed clock and time zone. DOS calls
 * from the session go through a hook into a DOS object that is built on first use from config_, so
 * drives have to be configured before that. Enter parses OPTDATA text and opens the shell, after
 * which Run executes single lines in the same session. Invoke instead goes through the module's
 * whole entry, from the text to the tool it starts. Typed keys and captured output pass through
 * the test host in both cases.
 */
#include "shell/shell_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <stdlib.h>
#include <time.h>

#include "module/host_info_import.h"
#include "module/optdata.h"

namespace kesto::testing {

namespace {

// DOS's tables sit high, as the host stand-in places them.
constexpr uint16_t kDosTablesSegment = 0xFFFF;
// The line number under which the DOS calls of these tests are made.
constexpr uint8_t kLine = 1;

}  // namespace

// The value is in UTC. The constructor sets TZ to UTC as well, so local time reads the same
// 14:05:09.
std::chrono::system_clock::time_point ShellFixture::FixedNow() {
    using namespace std::chrono;
    return sys_days{year{1995} / June / 15} + hours{14} + minutes{5} + seconds{9};
}

ShellFixture::ShellFixture() {
    const char* tz = getenv("TZ");
    hadTz_ = tz != nullptr;
    // Copied before setenv runs, since that call may invalidate the pointer from getenv. hadTz_
    // keeps an unset variable apart from an empty one.
    if (hadTz_) savedTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    config_.drives[2] = dos::DriveConfig{c_.Path(), false, "", 0};
    config_.tablesSegment = kDosTablesSegment;
    config_.environmentSegment = ts_.map().EnvironmentSegment();
    config_.now = [] { return FixedNow(); };
    // Looks up the DOS object at each call instead of now, so a derived SetUp can still add
    // drives.
    ts_.host().dos = [this](DosRegisters& r) { Dos().Call(kLine, r); };
}

// TZ belongs to the whole process, so the old state is put back for the tests that follow.
ShellFixture::~ShellFixture() {
    if (hadTz_) {
        setenv("TZ", savedTz_.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

dos::Dos& ShellFixture::Dos() {
    if (!dos_) dos_ = std::make_unique<dos::Dos>(ts_.memory(), config_);
    return *dos_;
}

// Host information and country are read before the shell opens. Text beyond kOptTextSize - 1
// characters is cut to leave room for the closing zero. Parsing changes the buffer in place, and
// EnterShell gets that same buffer with the parameter's length. A failed ASSERT leaves this method
// only; the test body goes on.
void ShellFixture::Enter(std::string_view optData) {
    ShellSession& s = S();
    ImportHostInfo(s);
    ReadCountry(s);
    uint8_t* optText = ts_.state().module.optText.data();
    size_t n = std::min<size_t>(optData.size(), kOptTextSize - 1);
    std::memcpy(optText, optData.data(), n);
    optText[n] = 0;
    OptData opt = ParseOptData(optText);
    ASSERT_EQ(opt.status, OptStatus::Parsed) << optData;
    EnterShell(s, opt.rights, optText, opt.paramLength);
}

ShellRun ShellFixture::Run(std::string_view line) { return Run(line, ""); }

// The output is cleared first, so the result holds this line's text alone. The line is cut to the
// buffer's size and gets no closing zero: ExecuteLine goes by the length, which is one byte and so
// at most 255.
ShellRun ShellFixture::Run(std::string_view line, std::string_view keys) {
    ts_.host().ClearOutput();
    ts_.host().Type(keys);
    size_t n = std::min<size_t>(line.size(), sizeof S().input.lineBuffer);
    std::memcpy(S().input.lineBuffer, line.data(), n);
    Next next = ExecuteLine(S(), static_cast<uint8_t>(std::min<size_t>(n, 255)));
    return ShellRun{next, ts_.host().Output()};
}

std::string ShellFixture::Invoke(std::string_view optData, std::string_view keys) {
    Dos();
    ts_.host().ClearOutput();
    ts_.host().Type(keys);
    ts_.Invoke(optData);
    return ts_.host().Output();
}

void ShellFixture::WriteC(std::string_view relative, std::string_view content) const { c_.Write(relative, content); }

void ShellFixture::MakeDirC(std::string_view relative) const { c_.MakeDir(relative); }

bool ShellFixture::ExistsC(std::string_view relative) const { return std::filesystem::exists(c_.Path() / relative); }

// Takes the date as UTC, which is also the local time under the fixture's TZ.
void ShellFixture::StampC(std::string_view relative, int y, int mo, int d, int h, int mi) const {
    using namespace std::chrono;
    sys_seconds when =
        sys_days{year{y} / month{static_cast<unsigned>(mo)} / day{static_cast<unsigned>(d)}} + hours{h} + minutes{mi};
    auto file = file_clock::from_sys(when);
    std::filesystem::last_write_time(c_.Path() / relative, file);
}

// Gives one entry for each path, with the size added for regular files, such as "BBS/A.TXT 1".
// Directory iteration has no fixed order, so the list is sorted to make two snapshots comparable.
std::vector<std::string> ShellFixture::Snapshot(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string line = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_regular_file()) line += " " + std::to_string(entry.file_size());
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace kesto::testing
