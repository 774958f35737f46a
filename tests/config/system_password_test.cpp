/*
 * Rewrites small configuration texts with WithSystemPasswordHash and compares the complete result,
 * so a lost comment or a touched neighbouring section shows up.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/user_command.h"

namespace kesto::app {
namespace {

// A missing hash must go straight below the [system] header: placed after [charset] it would
// belong to that section. Without a [system], a blank line, the header and the hash are appended
// at the end.
TEST(SystemPasswordHash, ReplacesOnlyTheSystemSectionsHash) {
    struct Row {
        const char* name;
        std::string text;
        std::string changed;
    } rows[] = {
        {"the hash in [system] is replaced, comments stay",
         "[server]\npassword_hash = \"x\"\n[system]\n# the hash\npassword_hash = \"old\"\n[[menu]]\nkey = \"S\"\n",
         "[server]\npassword_hash = \"x\"\n[system]\n# the hash\npassword_hash = \"NEW\"\n[[menu]]\nkey = \"S\"\n"},
        {"a [system] without a hash gets one", "[system]\n[charset]\nforce = \"auto\"\n",
         "[system]\npassword_hash = \"NEW\"\n[charset]\nforce = \"auto\"\n"},
        {"a [system] at the end gets one", "[charset]\n[system]\n", "[charset]\n[system]\npassword_hash = \"NEW\"\n"},
        {"no [system] at all", "[charset]\nforce = \"auto\"\n",
         "[charset]\nforce = \"auto\"\n\n[system]\npassword_hash = \"NEW\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WithSystemPasswordHash(row.text, "NEW"), row.changed);
    }
}

}  // namespace
}  // namespace kesto::app
