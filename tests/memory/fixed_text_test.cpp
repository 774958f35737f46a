/*
 * Checks that a text assigned to a fixed-size field is cut or filled up with zeros, and that the
 * field consists of nothing but its bytes, so it can lie inside a record.
 */
#include "platform/memory/fixed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kesto {
namespace {

TEST(FixedText, AssignCutsAndZeroFills) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view view;
        std::string bytes;  // all 5 bytes of the field
    };
    const Case cases[] = {
        {"empty", "", "", std::string(5, '\0')},
        {"short", "AB", "AB", std::string("AB\0\0\0", 5)},
        {"exactly full", "ABCDE", "ABCDE", "ABCDE"},
        {"cut", "ABCDEFG", "ABCDE", "ABCDE"},
        {"ends at an inner 0", std::string_view("A\0C", 3), "A", std::string("A\0C\0\0", 5)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FixedText<5> field;
        // Old content in all 5 bytes shows whether Assign clears the tail instead of just ending
        // the text.
        for (size_t i = 0; i < field.size(); ++i) field[i] = '#';
        field.Assign(row.text);
        EXPECT_EQ(field.View(), row.view);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.data()), field.size()), row.bytes);
    }
}

TEST(FixedText, IsItsBytes) {
    struct Holder {
        uint8_t before;
        FixedText<3> text;
        uint8_t after;
    };
    // 1 + 3 + 1 bytes: the field brings neither a length member nor padding.
    static_assert(sizeof(Holder) == 5);
    static_assert(std::is_trivially_copyable_v<Holder> && std::is_standard_layout_v<Holder>);
    Holder h{};
    h.text[2] = 'Z';
    EXPECT_EQ(h.text.data()[2], 'Z');
    EXPECT_TRUE(h.text.View().empty());  // the text ends at its first byte
}

}  // namespace
}  // namespace kesto
