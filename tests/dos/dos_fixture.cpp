/*
 * Lets tests talk to a Dos object as a program would: registers are filled, a call is issued, and
 * the answer is read from registers or from the transfer area. The constructor prepares two
 * sibling host folders, a fixed clock and the configuration, but no Dos yet. That is built by
 * Start(), or by the first call that needs it, so a test can lay out host files beforehand. The
 * DOS helpers end in CallRegs(), while the host helpers bypass DOS and check its work from the
 * other side.
 */
#include "dos/dos_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <stdlib.h>
#include <time.h>

namespace kesto::dos::testing {

namespace fs = std::filesystem;

DosFixture::DosFixture() : transferArea_(128, 0) {
    // A fixed zone keeps file times the same on every machine; tzset() has to follow for the
    // change to take effect.
    setenv("TZ", "UTC0", 1);
    tzset();
    root_ = temp_.MakeDir("drive-c");
    outside_ = temp_.MakeDir("outside");
    // Climbs out of the root on purpose, which works because both folders have the same parent.
    WriteHost("../outside/SECRET.TXT", "secret");
    // Drives count from A: as 0, so index 2 is C:.
    config_.drives[2] = DriveConfig{root_, false, "KESTO DATA", 0};
    config_.tablesSegment = kTablesSegment;
    config_.environmentSegment = 0x1234;
    // 1995-06-15 12:30:40.50 UTC
    now_ = std::chrono::system_clock::time_point(std::chrono::seconds(803219440)) + std::chrono::milliseconds(500);
    // Reads now_ at each call, so a test that changes the member moves the clock of a running Dos.
    config_.now = [this] { return now_; };
}

// Replaces any earlier Dos along with what it remembered. The transfer area is set anew each time
// (function 0x1A), since Find() reads its results from that buffer.
void DosFixture::Start() {
    dos_ = std::make_unique<Dos>(memory_, config_);
    DosRegisters set;
    set.SetAh(0x1A);
    set.dsDx = transferArea_.data();
    dos_->Call(kLine, set);
}

Dos& DosFixture::TheDos() {
    if (!dos_) Start();
    return *dos_;
}

DosRegisters DosFixture::CallRegs(DosRegisters regs, uint8_t line) {
    TheDos().Call(line, regs);
    return regs;
}

DosRegisters DosFixture::Call(uint8_t function, const std::string& dsDx, uint16_t cx, uint8_t al, uint16_t bx) {
    // The register points into this member, not into the argument, so the path stays valid and
    // writable until the next call replaces it.
    dsDx_ = dsDx;
    DosRegisters regs;
    regs.SetAh(function);
    regs.SetAl(al);
    regs.cx = cx;
    regs.bx = bx;
    regs.dsDx = reinterpret_cast<uint8_t*>(dsDx_.data());
    return CallRegs(regs);
}

uint16_t DosFixture::ErrorOfOpen(const std::string& path, uint8_t mode) {
    DosRegisters regs = Call(0x3D, path, 0, mode);
    if (!regs.carry) Close(regs.ax);
    return ErrorOf(regs);
}

uint16_t DosFixture::Open(const std::string& path, uint8_t mode) {
    DosRegisters regs = Call(0x3D, path, 0, mode);
    // On failure AX holds the error number, not a handle; the test is marked as failed but goes on
    // with that value.
    EXPECT_FALSE(regs.carry) << "open " << path << " failed with " << regs.ax;
    return regs.ax;
}

uint16_t DosFixture::Create(const std::string& path, uint16_t attributes) {
    DosRegisters regs = Call(0x3C, path, attributes);
    EXPECT_FALSE(regs.carry) << "create " << path << " failed with " << regs.ax;
    return regs.ax;
}

void DosFixture::Close(uint16_t handle) {
    DosRegisters regs = Call(0x3E, "", 0, 0, handle);
    EXPECT_FALSE(regs.carry);
}

// Reads until DOS returns 0 bytes. A file of 2500 bytes takes reads of 1000, 1000 and 500, then an
// empty one. An error also ends the loop, and what was read so far is returned.
std::string DosFixture::ReadAll(uint16_t handle) {
    std::string all;
    std::vector<uint8_t> buffer(1000);
    while (true) {
        DosRegisters regs;
        regs.SetAh(0x3F);
        regs.bx = handle;
        regs.cx = static_cast<uint16_t>(buffer.size());
        regs.dsDx = buffer.data();
        regs = CallRegs(regs);
        if (regs.carry || regs.ax == 0) break;
        all.append(reinterpret_cast<const char*>(buffer.data()), regs.ax);
    }
    return all;
}

uint16_t DosFixture::Write(uint16_t handle, const std::string& data) {
    std::string copy = data;
    DosRegisters regs;
    regs.SetAh(0x40);
    regs.bx = handle;
    // CX has 16 bits, so data must stay below 65536 bytes for one call to cover it.
    regs.cx = static_cast<uint16_t>(copy.size());
    regs.dsDx = reinterpret_cast<uint8_t*>(copy.data());
    regs = CallRegs(regs);
    EXPECT_FALSE(regs.carry);
    return regs.ax;
}

uint16_t DosFixture::Rename(const std::string& from, const std::string& to) {
    dsDx_ = from;
    // The call takes both paths at once, so the new name needs a buffer of its own beside dsDx_.
    esDi_ = to;
    DosRegisters regs;
    regs.SetAh(0x56);
    regs.dsDx = reinterpret_cast<uint8_t*>(dsDx_.data());
    regs.esDi = reinterpret_cast<uint8_t*>(esDi_.data());
    return ErrorOf(CallRegs(regs));
}

std::vector<Found> DosFixture::Find(const std::string& pattern, uint16_t attributes, uint16_t* error) {
    std::vector<Found> found;
    DosRegisters regs = Call(0x4E, pattern, attributes);
    // Taken from the first search call; the error that ends the loop later is not passed on.
    if (error != nullptr) *error = ErrorOf(regs);
    while (!regs.carry) {
        const uint8_t* a = transferArea_.data();
        Found entry;
        entry.name = reinterpret_cast<const char*>(a + 30);
        entry.attributes = a[21];
        // Low byte first: 0xD4 and 0x63 make 0x63D4, which is 12:30:40 in DOS form.
        entry.time = static_cast<uint16_t>(a[22] | (a[23] << 8));
        entry.date = static_cast<uint16_t>(a[24] | (a[25] << 8));
        entry.size = uint32_t{a[26]} | (uint32_t{a[27]} << 8) | (uint32_t{a[28]} << 16) | (uint32_t{a[29]} << 24);
        found.push_back(entry);
        regs = Call(0x4F);
        if (regs.carry) {
            // A search that has found something may end only with 18, "no more files".
            EXPECT_EQ(regs.ax, 18);
        }
    }
    return found;
}

std::vector<std::string> DosFixture::Names(const std::string& pattern, uint16_t attributes) {
    std::vector<std::string> names;
    for (const Found& f : Find(pattern, attributes)) names.push_back(f.name);
    return names;
}

void DosFixture::WriteHost(const std::string& relative, const std::string& content) {
    fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    // The stream closes when the function returns, so the content is on the host before the next
    // DOS call.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string DosFixture::ReadHost(const std::string& relative) const {
    // A missing file reads as an empty string, so a test expecting empty content has to check
    // separately that the file exists.
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> DosFixture::Snapshot(const fs::path& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            line += "=" + all.str();
        }
        paths.push_back(line);
    }
    // The order of directory iteration is unspecified; without sorting, two snapshots of the same
    // folder could differ.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace kesto::dos::testing
