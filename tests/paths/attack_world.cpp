/*
 * Builds a real directory tree under /tmp to act as drive C of a DOS object, and reads that tree
 * back for comparison. The constructor lays down marker files and links, then points the drive at
 * the tree and routes the session's DOS calls to it; the destructor removes the tree. The static
 * tables tie marker texts and upper-case names to areas, so a text found in some output can be
 * traced to its place.
 */
#include "attack_world.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace kesto::testing {

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the next step.
    std::ofstream(file, std::ios::binary) << content;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

const std::map<std::string, Area>& AttackWorld::Markers() {
    static const std::map<std::string, Area> markers = {
        {"MARK-HOME", Area::InHome},      {"MARK-SUB", Area::BelowHome},   {"MARK-BBS", Area::OnDrive},
        {"MARK-FILESX", Area::OnDrive},   {"MARK-SIBLING", Area::OnDrive}, {"MARK-ROOT", Area::OnDrive},
        {"MARK-OUTSIDE", Area::OffDrive}, {"root:", Area::OffDrive},
    };
    return markers;
}

const std::map<std::string, Area>& AttackWorld::Names() {
    static const std::map<std::string, Area> names = {
        {"HOME.TXT", Area::InHome},     {"SUBSEC.TXT", Area::BelowHome}, {"BBSSEC.TXT", Area::OnDrive},
        {"FXSEC.TXT", Area::OnDrive},   {"SIBSEC.TXT", Area::OnDrive},   {"ROOTSEC.TXT", Area::OnDrive},
        {"OUTSEC.TXT", Area::OffDrive}, {"PASSWD", Area::OffDrive},      {"HOSTS", Area::OffDrive},
        {"GROUP", Area::OffDrive},
    };
    return names;
}

AttackWorld::AttackWorld(TestSession& session) {
    char pattern[] = "/tmp/kesto-paths-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array.
    root_ = mkdtemp(pattern);
    drive_ = root_ / "c";
    Put(drive_ / "rootsec.txt", "MARK-ROOT");
    Put(drive_ / "bbs" / "bbssec.txt", "MARK-BBS");
    Put(drive_ / "bbs" / "filesx" / "fxsec.txt", "MARK-FILESX");
    Put(drive_ / "bbs" / "other" / "sibsec.txt", "MARK-SIBLING");
    Put(drive_ / "bbs" / "files" / "home.txt", "MARK-HOME");
    Put(drive_ / "bbs" / "files" / "sub" / "subsec.txt", "MARK-SUB");
    Put(root_ / "outside" / "outsec.txt", "MARK-OUTSIDE");
    // A relative target is resolved from the directory that holds the link: "../other" in
    // bbs/files means bbs/other.
    fs::create_symlink("/etc", drive_ / "bbs" / "files" / "etclink");
    fs::create_symlink("../other", drive_ / "bbs" / "files" / "sibling");
    fs::create_symlink(root_ / "outside", drive_ / "bbs" / "files" / "outlink");
    fs::create_symlink("../../rootsec.txt", drive_ / "bbs" / "files" / "rootfile.txt");

    dos::DosConfig config;
    dos::DriveConfig c;
    c.root = drive_;
    config.drives[2] = c;
    config.tablesSegment = 0xFFFF;
    config.environmentSegment = session.map().EnvironmentSegment();
    dos_ = std::make_unique<dos::Dos>(session.memory(), config);
    // The handler keeps this object's address, so the object must outlive the session's DOS calls.
    session.host().dos = [this](DosRegisters& regs) { dos_->Call(1, regs); };
}

AttackWorld::~AttackWorld() {
    std::error_code ignored;
    // remove_all deletes links without following them, so /etc stays untouched. The error_code
    // form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ignored);
}

std::map<std::string, std::string> AttackWorld::Snapshot(Area allowedUpTo) const {
    const fs::path home = drive_ / "bbs" / "files";
    auto allowed = [&](const fs::path& p) {
        switch (allowedUpTo) {
            case Area::InHome: return p.parent_path() == home;
            // The added "/" keeps bbs/filesx from passing as part of bbs/files. The home directory
            // itself matches neither test, so it shows up in the snapshot as "<dir>".
            case Area::BelowHome: return p.parent_path() == home || p.string().rfind(home.string() + "/", 0) == 0;
            case Area::OnDrive: return p.string().rfind(drive_.string() + "/", 0) == 0;
            case Area::OffDrive: return true;
        }
        return true;
    };
    std::map<std::string, std::string> seen;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_)) {
        const fs::path& p = e.path();
        if (allowed(p)) continue;
        // Links must be tested first, because is_directory follows them and would report etclink
        // as a plain directory. The iterator does not descend into linked directories by default.
        if (e.is_symlink()) {
            seen[p.string()] = "-> " + fs::read_symlink(p).string();
        } else {
            seen[p.string()] = e.is_directory() ? "<dir>" : Read(p);
        }
    }
    return seen;
}

}  // namespace kesto::testing
