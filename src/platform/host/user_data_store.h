// The per-user blocks the host keeps for option modules between visits, one
// file per user and module under the data directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kesto::host {

class UserDataStore {
public:
    explicit UserDataStore(std::filesystem::path directory);

    std::optional<std::vector<uint8_t>> Load(uint16_t userRecord, uint8_t moduleId) const;
    // Replaces the stored block whole (written aside, then renamed in place).
    bool Save(uint16_t userRecord, uint8_t moduleId, const std::vector<uint8_t>& block) const;

private:
    std::filesystem::path PathFor(uint16_t userRecord, uint8_t moduleId) const;
    std::filesystem::path directory_;
};

}  // namespace kesto::host
