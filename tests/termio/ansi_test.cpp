/*
 * Checks the escape sequences that cursor moves and colour changes send, by running each call on a
 * test session and reading the pieces its host received. A piece is compared in full and must end
 * in 0x80, the end byte that adds no line end. Colour changes also depend on the reference
 * attribute in the session state, which the tests set before the call.
 */
#include "termio/ansi.h"

#include <gtest/gtest.h>

#include "support/test_session.h"

namespace kesto {
namespace {

struct CursorCase {
    uint8_t row, column;
    const char* sent;
};

TEST(MoveCursor, OneBasedDecimalWithoutLeadingZeros) {
    const CursorCase cases[] = {
        {0, 0, "\x1b[1;1H"},  {23, 79, "\x1b[24;80H"}, {0, 99, "\x1b[1;100H"},
        {8, 9, "\x1b[9;10H"}, {98, 0, "\x1b[99;1H"},   {199, 254, "\x1b[200;255H"},
    };
    for (const CursorCase& row : cases) {
        SCOPED_TRACE(row.sent + 1);
        testing::TestSession t;
        MoveCursor(t.session(), row.row, row.column);
        ASSERT_EQ(t.host().Pieces().size(), 1u);
        EXPECT_EQ(t.host().Pieces()[0].text, row.sent);
        EXPECT_EQ(t.host().Pieces()[0].terminator, 0x80);
    }
}

struct ColourCase {
    uint8_t reference, attribute;
    const char* sent;  // "" = nothing sent
};

TEST(SetColour, ShortestSequenceFromTheReference) {
    // Colour numbers go into the sequence unchanged: 0x17 from 0x07 needs only 40 + 1 = 41. A
    // reset is used where it is shorter, so 0x00 to 0x0F gives "0;1" and not "1;37". From 0xFF
    // each row starts with a reset.
    const ColourCase cases[] = {
        {0xFF, 0x0F, "\x1b[0;1m"},     {0xFF, 0x60, "\x1b[0;30;46m"},
        {0xFF, 0x70, "\x1b[0;7m"},     {0xFF, 0x1F, "\x1b[0;1;41m"},
        {0x00, 0x1F, "\x1b[1;37;41m"}, {0x00, 0x0F, "\x1b[0;1m"},
        {0xFF, 0x07, "\x1b[0m"},       {0x1F, 0x07, "\x1b[0m"},
        {0x70, 0x07, "\x1b[0m"},       {0x00, 0x00, ""},
        {0x00, 0x08, "\x1b[1m"},       {0x00, 0x80, "\x1b[5m"},
        {0xFF, 0x8F, "\x1b[0;1;5m"},   {0x07, 0x07, ""},
        {0x07, 0x17, "\x1b[41m"},      {0x07, 0x01, "\x1b[31m"},
        {0x07, 0x70, "\x1b[7m"},       {0x00, 0xFF, "\x1b[1;37;47;5m"},
    };
    for (const ColourCase& row : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "from 0x" << std::hex << int{row.reference} << " to 0x" << int{row.attribute});
        testing::TestSession t;
        t.state().input.referenceAttribute = row.reference;
        SetColour(t.session(), row.attribute);
        // No change means no piece at all, not an empty one.
        if (row.sent[0] == 0) {
            EXPECT_TRUE(t.host().Pieces().empty());
            continue;
        }
        ASSERT_EQ(t.host().Pieces().size(), 1u);
        EXPECT_EQ(t.host().Pieces()[0].text, row.sent);
        EXPECT_EQ(t.host().Pieces()[0].terminator, 0x80);
    }
}

TEST(SetColour, NeverChangesTheReference) {
    testing::TestSession t;
    t.state().input.referenceAttribute = 0xFF;
    SetColour(t.session(), 0x1F);
    // The second call sends the same sequence again, because the reference still says 0xFF.
    SetColour(t.session(), 0x1F);
    EXPECT_EQ(t.state().input.referenceAttribute, 0xFF);
    ASSERT_EQ(t.host().Pieces().size(), 2u);
    EXPECT_EQ(t.host().Pieces()[1].text, t.host().Pieces()[0].text);
}

}  // namespace
}  // namespace kesto
