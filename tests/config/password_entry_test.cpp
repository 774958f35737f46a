/*
 * Runs one table of typed passwords through PasswordForLines and checks both halves of the answer:
 * the CP437 bytes and the error text.
 */
#include "app/password_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace kesto::app {
namespace {

TEST(PasswordForLines, GivesTheBytesALineTypesOrRefuses) {
    struct Row {
        const char* name;
        std::string utf8;
        // The limits are 8 to 32 characters: four Ä take eight bytes in UTF-8 yet count as four,
        // so that row is refused.
        std::optional<std::string> cp437;  // nothing: refused
    } rows[] = {
        {"ASCII stays", "plain-pw-1", "plain-pw-1"},
        {"umlauts become their CP437 bytes", "ÄÖ-ümlaut", "\x8E\x99-\x81mlaut"},
        {"eight is enough", "12345678", "12345678"},
        {"seven is too short", "1234567", std::nullopt},
        {"thirty-two is the most", std::string(32, 'a'), std::string(32, 'a')},
        {"thirty-three is too long", std::string(33, 'a'), std::nullopt},
        {"a character CP437 lacks", "pass\xE2\x82\xACword", std::nullopt},  // the euro sign
        {"a control character", "pass\tword", std::nullopt},
        {"malformed UTF-8", "pass\xC3word", std::nullopt},
        {"counted in characters, not bytes", "ÄÄÄÄ", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PasswordText text = PasswordForLines(row.utf8);
        EXPECT_EQ(text.cp437, row.cp437);
        // A result carries either bytes or an error, not both and not neither; a refusal without a
        // text would fail here.
        EXPECT_EQ(text.error.empty(), row.cp437.has_value());
    }
}

}  // namespace
}  // namespace kesto::app
