/*
 * Checks which names OpenAlongPath tries, in which order, and what it returns, without touching a
 * disk. Each case puts a search path straight into the session's shared data and installs a DOS
 * hook that answers from a table and records each name. The name as given comes first, then one
 * try per directory. The search goes on only after "file not found" or "path not found"; a handle
 * or another error ends it.
 */
#include "termio/open_along_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/test_session.h"

namespace kesto {
namespace {

// Opens answered from a table of names; every try is recorded.
struct Opens {
    std::map<std::string, uint16_t> results;  // a handle (0x40 and above) or a DOS error code
    std::vector<std::string> tried;

    // Serves as the DOS hook and accepts only function 0x3D, open file. A failed ASSERT leaves
    // just this function, with the registers as they came in.
    void Handle(DosRegisters& r) {
        ASSERT_EQ(r.Ah(), 0x3D);
        EXPECT_EQ(r.Al() & 0x07, 2);  // read and write
        std::string name(reinterpret_cast<const char*>(r.dsDx));
        tried.push_back(name);
        auto it = results.find(name);
        // A name that is not in the table gets DOS error 2, file not found.
        uint16_t result = it == results.end() ? 2 : it->second;
        // One number serves for both outcomes: 5 sets carry and is read as an error code, 0x47
        // clears it and is read as a handle.
        r.carry = result < 0x40;
        r.ax = result;
    }
};

// tried is the complete list in order, so an extra or a missing attempt fails the case. handle
// counts only when the open succeeds.
struct AlongCase {
    const char* name;
    const char* searchPath;
    std::map<std::string, uint16_t> results;
    std::vector<std::string> tried;
    uint16_t handle;
    DosError error;
};

TEST(OpenAlongPath, TriesTheNameThenEachDirectory) {
    const AlongCase cases[] = {
        {"missing everywhere",
         "C:\\BBS;D:\\TMP\\",
         {},
         {"USER1.TMP", "C:\\BBS\\USER1.TMP", "D:\\TMP\\USER1.TMP"},
         0,
         DosError::FileNotFound},
        {"found in the second directory",
         "C:\\BBS;D:\\TMP\\",
         {{"D:\\TMP\\USER1.TMP", 0x47}},
         {"USER1.TMP", "C:\\BBS\\USER1.TMP", "D:\\TMP\\USER1.TMP"},
         0x47,
         DosError::None},
        {"found as given", "C:\\BBS", {{"USER1.TMP", 0x46}}, {"USER1.TMP"}, 0x46, DosError::None},
        {"no search path: not found at once", "", {}, {"USER1.TMP"}, 0, DosError::FileNotFound},
        {"another error at once ends the search",
         "C:\\BBS",
         {{"USER1.TMP", 5}},
         {"USER1.TMP"},
         0,
         DosError::AccessDenied},
        {"another error in a directory ends the search",
         "C:\\BBS;D:\\TMP",
         {{"C:\\BBS\\USER1.TMP", 5}, {"D:\\TMP\\USER1.TMP", 0x49}},
         {"USER1.TMP", "C:\\BBS\\USER1.TMP"},
         0,
         DosError::AccessDenied},
        {"path not found goes on",
         "X:\\NONE;C:\\BBS",
         {{"X:\\NONE\\USER1.TMP", 3}, {"C:\\BBS\\USER1.TMP", 0x48}},
         {"USER1.TMP", "X:\\NONE\\USER1.TMP", "C:\\BBS\\USER1.TMP"},
         0x48,
         DosError::None},
        {"a drive alone takes no backslash", "D:", {}, {"USER1.TMP", "D:USER1.TMP"}, 0, DosError::FileNotFound},
        {"empty entries name no directory",
         ";C:\\BBS;;",
         {},
         {"USER1.TMP", "C:\\BBS\\USER1.TMP"},
         0,
         DosError::FileNotFound},
    };
    for (const AlongCase& row : cases) {
        SCOPED_TRACE(row.name);
        testing::TestSession t;
        // Written directly, so these cases do not depend on ReadSearchPath or an environment
        // block. The path must fit the buffer, as strcpy does not check.
        std::strcpy(reinterpret_cast<char*>(t.session().shared.searchPathValue), row.searchPath);
        Opens opens{row.results, {}};
        t.host().dos = [&opens](DosRegisters& r) { opens.Handle(r); };
        DosResult<uint16_t> result = OpenAlongPath(t.session(), reinterpret_cast<const uint8_t*>("USER1.TMP"));
        EXPECT_EQ(opens.tried, row.tried);
        EXPECT_EQ(result.Error(), row.error);
        // The handle is read only on success, since a failed result has none to compare.
        if (result.Ok()) {
            EXPECT_EQ(*result, row.handle);
        }
    }
}

// With 300 characters the name is tried once as given and answered with error 2. The join with
// C:\BBS is then left out, so the table sees one name and the result stays "file not found".
TEST(OpenAlongPath, LongNameIsNeverJoinedPastTheBuffer) {
    testing::TestSession t;
    std::strcpy(reinterpret_cast<char*>(t.session().shared.searchPathValue), "C:\\BBS");
    std::string name(300, 'N');
    Opens opens;
    t.host().dos = [&opens](DosRegisters& r) { opens.Handle(r); };
    DosResult<uint16_t> result = OpenAlongPath(t.session(), reinterpret_cast<const uint8_t*>(name.c_str()));
    EXPECT_EQ(result.Error(), DosError::FileNotFound);
    EXPECT_EQ(opens.tried.size(), 1u);
}

}  // namespace
}  // namespace kesto
