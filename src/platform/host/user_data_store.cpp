/*
 * Keeps one binary file per user record and module in a directory, read and replaced as a whole.
 * Saving first loads the stored block to compare, and otherwise writes a neighbouring file and
 * renames it over the old one.
 */
#include "platform/host/user_data_store.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace kesto::host {

UserDataStore::UserDataStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::filesystem::path UserDataStore::PathFor(uint16_t userRecord, uint8_t moduleId) const {
    char name[32];
    // User 42 with module 0x1F gives "user00042-1F.dat".
    std::snprintf(name, sizeof name, "user%05u-%02X.dat", unsigned{userRecord}, unsigned{moduleId});
    return directory_ / name;
}

std::optional<std::vector<uint8_t>> UserDataStore::Load(uint16_t userRecord, uint8_t moduleId) const {
    std::ifstream in(PathFor(userRecord, moduleId), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file counts as no stored block, just like a missing one.
    if (block.empty()) return std::nullopt;
    return block;
}

bool UserDataStore::Save(uint16_t userRecord, uint8_t moduleId, const std::vector<uint8_t>& block) const {
    // Most invocations end with the block they started with: the file stays
    // as it is, without a write and a rename at every return to the host.
    if (Load(userRecord, moduleId) == block) return true;
    std::error_code ec;
    // The error is not looked at here: if the directory is missing, opening the temporary file
    // fails and reports it.
    std::filesystem::create_directories(directory_, ec);
    std::filesystem::path target = PathFor(userRecord, moduleId);
    std::filesystem::path temporary = target;
    temporary += ".new";
    {
        // The inner scope closes the file before the rename. A failed write returns early and
        // leaves the old block in place.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, target, ec);
    return !ec;
}

}  // namespace kesto::host
