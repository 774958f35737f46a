/*
 * Builds a new user's record and adds it to the userlog. AddUser checks the name, has the index
 * give out a record number, then writes the record and the password under that number. The first
 * step that fails ends the work, and its message is returned in place of the number.
 */
#include "platform/host/new_user.h"

#include <string>

namespace kesto::host {

UserRecord MakeNewUserRecord(std::string_view name, const NewUserDefaults& defaults) {
    UserRecord record = NewUserRecord(name);
    // The setters work through this view on the record that is returned, overriding what
    // NewUserRecord put there.
    const UserRecordView v = record.View();
    v.SetPriv(defaults.priv);
    // Flags are numbered from 1 but the array from 0, so A1 comes from authFlags[0].
    for (int n = 1; n <= 4; ++n) v.SetAuthFlags(n, defaults.authFlags[static_cast<size_t>(n - 1)]);
    v.Set(TerminalFlag::Ansi, true);
    v.Set(TerminalFlag::Graphics, true);
    v.SetWidth(0);
    v.SetMinPerCall(60);
    v.SetMinPer24h(120);
    v.SetCallsPer24h(10);
    return record;
}

std::optional<std::string> UserNameProblem(std::string_view name) {
    if (name.empty()) return "a user's name cannot be empty";
    if (name.size() > kNameMaxLength) {
        return std::string(name) + " is too long: a user's name has at most " + std::to_string(kNameMaxLength) +
               " characters";
    }
    return std::nullopt;
}

StoreValue<uint32_t> AddUser(UserlogStore& userlog, std::string_view name, std::string_view password,
                             const NewUserDefaults& defaults) {
    // Checked before the index is asked, so a refused name leaves nothing behind in the userlog.
    if (std::optional<std::string> problem = UserNameProblem(name)) return {std::nullopt, std::move(*problem)};
    const IndexResult index = userlog.IndexUserName(name, 0);
    if (index.duplicate) {
        return {std::nullopt, std::string(name) + " is already in the userlog, or cannot be a userlog name"};
    }
    StoreResult written = userlog.WriteRecord(index.record, MakeNewUserRecord(name, defaults));
    if (!written) return {std::nullopt, std::move(written.error)};
    StoreResult set = userlog.SetPassword(index.record, password);
    if (!set) return {std::nullopt, std::move(set.error)};
    return {index.record, {}};
}

}  // namespace kesto::host
