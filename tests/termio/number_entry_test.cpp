/*
 * Types keys into a test session and checks ReadNumber by its number, by whether digits stood at
 * the end, and by the exact echo. The second test hands it a key routine and counts the calls.
 */
#include "termio/number_entry.h"

#include <gtest/gtest.h>

#include "support/test_session.h"

namespace kesto {
namespace {

struct EntryCase {
    const char* name;
    const char* typed;
    uint32_t value;
    bool typedDigits;
    const char* echo;
};

TEST(ReadNumber, DigitsAccumulateAndOtherKeysStartAgain) {
    // In "12x3\r" the x is not echoed: two \b take 1 and 2 back, and 3 starts anew. 4294967296 is
    // 2^32, so it wraps to 0 yet counts as typed.
    const EntryCase cases[] = {
        {"another key erases the digits", "12x3\r", 3, true, "12\b\b3\r"},
        {"nothing typed is 0", "\r", 0, false, "\r"},
        {"a key that erases everything leaves nothing typed", "7a\r", 0, false, "7\b\r"},
        {"a typed 0 counts as typed", "0\r", 0, true, "0\r"},
        {"the value wraps at 32 bits", "4294967296\r", 0, true, "4294967296\r"},
        {"largest value", "4294967295\r", 4294967295u, true, "4294967295\r"},
    };
    for (const EntryCase& row : cases) {
        SCOPED_TRACE(row.name);
        testing::TestSession t;
        t.host().Type(row.typed);
        NumberEntry entry = ReadNumber(t.session());
        EXPECT_EQ(entry.value, row.value);
        EXPECT_EQ(entry.typed, row.typedDigits);
        EXPECT_EQ(t.host().Output(), row.echo);
    }
}

TEST(ReadNumber, ReadsThroughTheGivenKeyRoutine) {
    testing::TestSession t;
    t.host().Type("5\r");
    static int calls = 0;
    calls = 0;
    NumberEntry entry = ReadNumber(t.session(), [](Session& s) {
        ++calls;
        return GetKey(s);
    });
    EXPECT_EQ(entry.value, 5u);
    // One call for the 5 and one for the CR that ends the entry.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kesto
