// A real DOS stand-in over a temporary tree with a home directory, its
// neighbours, links that lead out of it and a folder outside the drive,
// each file holding a marker that says where it lies.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "support/test_session.h"

namespace kesto::testing {

// Where a file lies, from the home directory outwards.
enum class Area : uint8_t { InHome, BelowHome, OnDrive, OffDrive };

class AttackWorld {
public:
    explicit AttackWorld(TestSession& session);
    ~AttackWorld();
    AttackWorld(const AttackWorld&) = delete;
    AttackWorld& operator=(const AttackWorld&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    dos::Dos& Dos() { return *dos_; }

    // Markers and DOS names of the files placed in each area.
    static const std::map<std::string, Area>& Markers();
    static const std::map<std::string, Area>& Names();

    // Every host file outside the area a level may touch, with its content,
    // and every link with its target.
    std::map<std::string, std::string> Snapshot(Area allowedUpTo) const;

private:
    std::filesystem::path root_;
    std::filesystem::path drive_;
    std::unique_ptr<dos::Dos> dos_;
};

}  // namespace kesto::testing
