/*
 * Answers DOS calls from tables in memory, so that tests decide what DOS reports. Each call is
 * counted by its function number and starts with carry clear; a failure sets carry and puts an
 * error code in AX. Searching keeps state between calls: 0x1A must name the transfer area first,
 * 0x4E builds the result list and 0x4F walks on through it.
 */
#include "fake_dos.h"

#include <cstring>

namespace kesto::testing {

FakeDos::FakeDos() {
    // An empty text means the root. Drives without an entry here fail with error 15 until a test
    // sets a directory.
    dosDirs_['C'] = "";
    dosDirs_['D'] = "";
}

void FakeDos::AddEntry(const std::string& path, uint8_t attributes) { entries_[path] = attributes; }

int FakeDos::CallsOf(uint8_t function) const {
    auto it = calls_.find(function);
    return it == calls_.end() ? 0 : it->second;
}

bool FakeDos::Matches(const std::string& pattern, const std::string& path) const {
    size_t cut = pattern.rfind('\\');
    // The directory parts must be equal as text; a question mark counts as a wildcard only in the
    // last name.
    if (path.rfind('\\') != cut || path.compare(0, cut, pattern, 0, cut) != 0) return false;
    // Compare name and extension the way DOS does: blank-padded 8.3 fields.
    auto split = [](const std::string& name) {
        std::string fields(11, ' ');
        size_t dot = name.find('.');
        std::string base = name.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
        fields.replace(0, std::min<size_t>(base.size(), 8), base.substr(0, 8));
        fields.replace(8, std::min<size_t>(ext.size(), 3), ext.substr(0, 3));
        return fields;
    };
    std::string p = split(pattern.substr(cut + 1));
    std::string n = split(path.substr(cut + 1));
    for (size_t i = 0; i < 11; ++i) {
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

void FakeDos::Search(DosRegisters& regs, bool first) {
    if (first) {
        std::string pattern(reinterpret_cast<const char*>(regs.dsDx));
        results_.clear();
        next_ = 0;
        for (const auto& [path, attributes] : entries_) {
            // Files are always found, directories only when the caller asks for them with bit 0x10
            // in CX.
            bool wanted = (attributes & 0x10) == 0 || (regs.cx & 0x10) != 0;
            if (wanted && Matches(pattern, path)) results_.push_back(path);
        }
    }
    if (next_ >= results_.size() || transferArea_ == nullptr) {
        regs.carry = true;
        // DOS tells a search that finds nothing (2) from one that has run out of matches (18).
        regs.ax = first ? 2 : 18;
        return;
    }
    const std::string& path = results_[next_++];
    // The DOS search record is 43 bytes long, with the attribute at 0x15 and the name at 0x1E.
    // Clearing it first leaves a zero after a name of up to 12 characters.
    std::memset(transferArea_, 0, 43);
    transferArea_[0x15] = entries_[path];
    std::string name = path.substr(path.rfind('\\') + 1);
    std::memcpy(transferArea_ + 0x1E, name.c_str(), std::min<size_t>(name.size(), 12));
    regs.carry = false;
}

void FakeDos::TrueName(DosRegisters& regs) {
    if (trueNameError_ != 0) {
        regs.carry = true;
        regs.ax = trueNameError_;
        return;
    }
    std::string path(reinterpret_cast<const char*>(regs.dsSi));
    // Another round runs after each replacement, so a link whose target lies below another link is
    // followed too. Links must not lead back into themselves, as only a round without a change
    // ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [link, target] : links_) {
            // The backslash keeps a link named OTHER from also catching OTHER2.
            if (path != link && path.rfind(link + "\\", 0) != 0) continue;
            if (target.empty()) {
                regs.carry = true;
                regs.ax = 3;
                return;
            }
            path = target + path.substr(link.size());
            changed = true;
        }
    }
    std::memcpy(regs.esDi, path.c_str(), path.size() + 1);
}

void FakeDos::Call(DosRegisters& regs) {
    uint8_t function = regs.Ah();
    ++calls_[function];
    regs.carry = false;
    switch (function) {
        case 0x19:
            regs.SetAl(2);  // C:
            return;
        case 0x47: {
            // DL counts drives from 1 here, so 4 is D, while function 0x19 counts from 0 and gives
            // 2 for C.
            char drive = static_cast<char>('A' + regs.Dl() - 1);
            if (auto e = driveErrors_.find(drive); e != driveErrors_.end()) {
                regs.carry = true;
                regs.ax = e->second;
                return;
            }
            auto it = dosDirs_.find(drive);
            if (it == dosDirs_.end()) {
                regs.carry = true;
                regs.ax = 15;
                return;
            }
            std::memcpy(regs.dsSi, it->second.c_str(), it->second.size() + 1);
            return;
        }
        case 0x1A: transferArea_ = regs.dsDx; return;
        case 0x4E: Search(regs, true); return;
        case 0x4F: Search(regs, false); return;
        case 0x60: TrueName(regs); return;
        default: regs.carry = true; regs.ax = 1;
    }
}

}  // namespace kesto::testing
