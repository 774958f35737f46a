// A tiny DOS for path tests: a set of entries by full path, per-drive DOS
// current directories, and the calls the path routines make (0x19, 0x47,
// 0x1A, 0x4E, 0x4F, 0x60). Searches match "?" in the last name only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frame/host_services.h"

namespace kesto::testing {

class FakeDos {
public:
    FakeDos();

    // Entries by full upper-case path, e.g. "C:\\BBS\\SUB" with 0x10.
    void AddEntry(const std::string& path, uint8_t attributes);
    void SetDosDir(char drive, const std::string& dir) { dosDirs_[drive] = dir; }
    void SetDriveError(char drive, uint8_t code) { driveErrors_[drive] = code; }
    // A directory that DOS really finds elsewhere; an empty target leaves
    // the drive, which DOS refuses with error 3. Turns on function 0x60.
    void AddLink(const std::string& path, const std::string& target) {
        links_[path] = target;
        trueNameError_ = 0;
    }
    // The error function 0x60 gives; 1 (no such function) until links exist.
    void SetTrueNameError(uint8_t code) { trueNameError_ = code; }

    void Call(DosRegisters& regs);
    int CallsOf(uint8_t function) const;

private:
    bool Matches(const std::string& pattern, const std::string& path) const;
    void Search(DosRegisters& regs, bool first);
    void TrueName(DosRegisters& regs);

    std::map<std::string, uint8_t> entries_;
    std::map<char, std::string> dosDirs_;
    std::map<char, uint8_t> driveErrors_;
    std::map<std::string, std::string> links_;
    uint8_t trueNameError_ = 1;
    std::map<uint8_t, int> calls_;
    uint8_t* transferArea_ = nullptr;
    std::vector<std::string> results_;
    size_t next_ = 0;
};

}  // namespace kesto::testing
