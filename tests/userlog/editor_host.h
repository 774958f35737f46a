// The userlog editor on the whole host stand-in: a userlog in the data
// directory with a few users, keys scripted per line, the file and the live
// copies read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/line_status.h"
#include "platform/host/userlog_store.h"
#include "support/scripted_host.h"
#include "userlog/user_record.h"

namespace kesto::testing {

// A user record with a name, From and the given status flags.
UserRecord MakeUser(std::string_view name, std::string_view from, uint8_t statusFlags = 0);

class EditorHost {
public:
    // The SYSOP and users USER1 .. USERn, none reviewed (3 unless told).
    // Out of line, for the reason ScriptedHost's constructors are.
    EditorHost();
    explicit EditorHost(int users);
    EditorHost(int users, ScriptedHostOptions options);

    ScriptedHost& Scripted() { return host_; }
    host::Host& Host() { return host_.Host(); }
    host::UserlogStore& Store() { return *store_; }
    const std::filesystem::path& UserlogPath() const { return store_->Path(); }

    // Appends a record.
    void Add(const UserRecord& record);
    UserRecord Record(uint32_t n);

    // Line `line` shows a logged-on caller with that record as live copy.
    void LogOn(int line, uint32_t record);
    UserRecord LiveCopy(int line);
    std::array<uint8_t, 5> SecurityBlock(int line);

    // Keys one at a time, each after the output of the one before is done.
    void Type(int line, std::string_view keys, uint64_t fromTick = 0);
    static constexpr uint64_t kTicksPerKey = 5;

    // The editor on the line with these keys, typed one by one; then everything runs. The
    // line's terminal output.
    std::string Edit(std::string_view keys, int line = 1);
    // The editor's lock as it now stands.
    uint8_t Lock() { return Host().GetModule().Shared().userlogEditLock; }

private:
    ScriptedHost host_;
    std::optional<host::UserlogStore> store_;
    std::optional<host::LineStatus> status_;
};

}  // namespace kesto::testing
