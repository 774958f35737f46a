/*
 * Checks that password hashes are salted and verify just the text they were made from, and that
 * generated passwords are long enough, easy to read and different from one another.
 */
#include "platform/host/password_hash.h"

#include <gtest/gtest.h>

#include <set>

namespace kesto::host {
namespace {

TEST(PasswordHash, SaltedHashesVerifyOnlyTheirPassword) {
    const std::optional<std::string> first = HashPassword("correct horse");
    const std::optional<std::string> second = HashPassword("correct horse");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);  // each hash has its own salt
    EXPECT_TRUE(LooksLikePasswordHash(*first));
    EXPECT_EQ(first->find("correct horse"), std::string::npos);

    EXPECT_TRUE(VerifyPassword(*first, "correct horse"));
    EXPECT_TRUE(VerifyPassword(*second, "correct horse"));
    EXPECT_FALSE(VerifyPassword(*first, "Correct horse"));
    // An empty attempt has to fail like a wrong one.
    EXPECT_FALSE(VerifyPassword(*first, ""));
    EXPECT_FALSE(VerifyPassword("correct horse", "correct horse"));  // a clear text is no hash
    // Equal texts must not match merely by being equal, not even two empty ones.
    EXPECT_FALSE(VerifyPassword("", ""));
}

TEST(PasswordHash, GeneratedPasswordsAreLongReadableAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::optional<std::string> password = GeneratePassword();
        ASSERT_TRUE(password);
        EXPECT_EQ(password->size(), kGeneratedPasswordLength);
        for (const char c : *password) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << *password;
            // Leaves out characters that are easily taken for one another when copied by hand.
            EXPECT_EQ(std::string_view("0O1Il").find(c), std::string_view::npos) << *password;
        }
        seen.insert(*password);
    }
    // A set drops duplicates, so 20 entries mean that no password came twice.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(GeneratePassword(12)->size(), 12u);
}

}  // namespace
}  // namespace kesto::host
