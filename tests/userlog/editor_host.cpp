/*
 * Creates a userlog in the scripted host's data directory, fills it, and runs the editor on it.
 * The store has to exist before users are added and before the host is given its address. Edit
 * queues the keys, starts the module, and lets the host run before it returns the line's screen;
 * afterwards the tests read the stored records or the line's memory.
 */
#include "userlog/editor_host.h"

#include <gtest/gtest.h>

namespace kesto::testing {

UserRecord MakeUser(std::string_view name, std::string_view from, uint8_t statusFlags) {
    UserRecord r;
    UserRecordView v = r.View();
    v.SetNameAndFrom(name, from);
    v.SetPasswordField("");
    v.MutableBytes()[userfield::kStatusFlags.offset] = statusFlags;
    v.SetWidth(80);
    return r;
}

EditorHost::EditorHost(int users, ScriptedHostOptions options) : host_(std::move(options)) {
    auto created = host::UserlogStore::Create(host_.DataDir().Path(), host::SysopSetup{});
    EXPECT_TRUE(created) << created.error;
    store_.emplace(std::move(*created.value));
    for (int i = 1; i <= users; ++i) Add(MakeUser("USER" + std::to_string(i), "TOWN" + std::to_string(i)));
    Host().userlog = &*store_;
    status_.emplace(Host().Memory(), Host().Map());
}

EditorHost::EditorHost() : EditorHost(3) {}

EditorHost::EditorHost(int users) : EditorHost(users, ScriptedHostOptions{}) {}

// The count is the next free number: with records 0 to 3 stored, the new one is 4.
void EditorHost::Add(const UserRecord& record) {
    auto written = store_->WriteRecord(store_->RecordCount(), record);
    EXPECT_TRUE(written) << written.error;
}

UserRecord EditorHost::Record(uint32_t n) {
    auto read = store_->ReadRecord(n);
    EXPECT_TRUE(read) << read.error;
    // A failed read is reported and yields a blank record, so the test can go on.
    return read ? *read.value : UserRecord{};
}

void EditorHost::LogOn(int line, uint32_t record) {
    UserRecord r = Record(record);
    Host().Memory().Write(Host().Map().CallerRecord(line), r.bytes);
    Host().Line(line).userRecord = static_cast<uint16_t>(record);
    status_->SetState(line, host::LineState::LoggedOn);
}

void EditorHost::Type(int line, std::string_view keys, uint64_t fromTick) {
    // From tick 0 the third key comes at tick 10.
    for (size_t i = 0; i < keys.size(); ++i) host_.Type(line, keys.substr(i, 1), fromTick + kTicksPerKey * i);
}

UserRecord EditorHost::LiveCopy(int line) {
    UserRecord r;
    Host().Memory().Read(Host().Map().CallerRecord(line), r.bytes);
    return r;
}

std::array<uint8_t, 5> EditorHost::SecurityBlock(int line) {
    std::array<uint8_t, 5> block{};
    Host().Memory().Read(Host().Map().ContextField(line, Host().Map().Plan().securityBlock), block);
    return block;
}

std::string EditorHost::Edit(std::string_view keys, int line) {
    Type(line, keys);
    host_.RunModule(line, "/U");
    host_.Run();
    return host_.Screen(line);
}

}  // namespace kesto::testing
