// A directory's view on its own: its lookups by DOS name agree with its
// listing through many removals, additions and reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/directory_view.h"

namespace kesto::dos::testing {
namespace {

// The entry the listing holds under name, found the slow way.
const ViewEntry* Listed(const DirectoryView& view, const Name83& name) {
    for (const ViewEntry& entry : view.Entries()) {
        if (!entry.removed && entry.dosName == name) return &entry;
    }
    return nullptr;
}

std::vector<HostEntry> Hosts(int from, int to) {
    std::vector<HostEntry> hosts;
    for (int i = from; i < to; ++i) {
        // Short names keep theirs, long ones share a few alias counters.
        std::string name = i % 3 == 0 ? "F" + std::to_string(i) + ".TXT" : "long name " + std::to_string(i) + ".text";
        hosts.push_back(HostEntry{name, EntryKind::File, static_cast<ino_t>(i + 1)});
    }
    return hosts;
}

TEST(DirectoryViewTest, LookupsAgreeWithTheListingThroughChanges) {
    DirectoryView view;
    std::vector<Name83> seen;
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const ViewEntry& entry : view.Entries()) seen.push_back(entry.dosName);
        for (const Name83& name : seen) EXPECT_EQ(view.Find(name), Listed(view, name)) << name.Text();
    };
    view.Rebuild(Hosts(0, 600));
    check("first read");
    for (int i = 0; i < 600; i += 3) view.Remove(Hosts(i, i + 1)[0].name);
    check("a third removed");
    for (HostEntry& host : Hosts(600, 700)) view.Add(std::move(host));
    check("new entries added");
    view.Rebuild(Hosts(300, 800));
    check("read again");
    EXPECT_EQ(view.Size(), 500u);
}

}  // namespace
}  // namespace kesto::dos::testing
