// The template reader on texts in memory, and the date arithmetic and
// matching rules of the searches and the aging pass.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "userlog/passes.h"
#include "userlog/search.h"
#include "userlog/template_reader.h"

namespace kesto::testing {
namespace {

// The view's length goes along, so a zero byte inside a text reaches the reader instead of ending
// it here. The span points at the caller's characters, which have to outlive it.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The start values differ from what the entries store, so a skipped entry shows: privilege 7, 3
// minutes per call, A2 at 0x0F and Reviewed set. What isn't set here, such as A1 or Nulls, stays
// zero, and several rows count on that.
UserRecord Base() {
    UserRecord r;
    UserRecordView v = r.View();
    v.SetNameAndFrom("SOMEONE", "SOMEWHERE");
    v.SetAuthFlags(2, 0x0F);
    v.Set(StatusFlag::Reviewed, true);
    v.SetPriv(7);
    v.SetMinPerCall(3);
    v.SetClass(3, ClassTime{{1, 2}, {3, 4}});
    return r;
}

// The record is edited in place through its view. The outcome tells how reading ended and whether
// an entry was stored.
TemplateOutcome Apply(std::string_view text, UserRecord& record) {
    TextTemplateSource source(Bytes(text));
    return ReadTemplate(source, record.View());
}

// Checks one stored value, or a skipped one, per row, on a fresh Base() record so that no row sees
// another's edits.
TEST(TemplateReader, EntriesStoreTheirValues) {
    using View = ConstUserRecordView;
    struct Row {
        std::string_view text;
        std::function<bool(View)> holds;
    };
    // In the A entries the eight marks run from bit 7 down: X sets a bit, a point clears it, a
    // dash keeps it. So X------- turns A2's 0x0F into 0x8F, and ----.... turns it into 0x00. A
    // number also takes the character after it: in (P)=10(E)=5 the second bracket is gone, E)=5
    // reads as comment, and MinPerCall stays 3. A Y or N takes nothing extra, so (K)=Y(V)=Y stores
    // both. Comment text hides the rest of its line, and 0x1A or a zero byte ends the template.
    const Row rows[] = {
        {"(A2)=X-------", [](View r) { return r.AuthFlags(2) == 0x8F; }},
        {"(a1)=  xX..--..", [](View r) { return r.AuthFlags(1) == 0xC0; }},
        {"(A2)=----....", [](View r) { return r.AuthFlags(2) == 0x00; }},
        {"(F)=2000", [](View r) { return r.MinPer24h() == 1440; }},
        {"(F)=1439", [](View r) { return r.MinPer24h() == 1439; }},
        {"(Priv)= 20", [](View r) { return r.Priv() == 20; }},
        {"(P)=", [](View r) { return r.Priv() == 0; }},
        {"(H)=12345678", [](View r) { return r.BytesPer24h() == 12345678; }},
        {"(J)=4", [](View r) { return r.CallsPer24h() == 4; }},
        {"(D)=12/31/99",
         [](View r) {
             // Month, day, year, with the year counted from 1900.
             return r.Expiration() == RecordDate{12, 31, 99};
         }},
        {"(3)=10 HR 30 MIN",
         [](View r) {
             // The entry replaces the whole class: Base() gave class 3 a second amount of 3:04,
             // and it is back at zero.
             return r.Class(3) == ClassTime{{10, 30}, {0, 0}};
         }},
        {"(0)=5 hr 7",
         [](View r) {
             // Class 0 gets the same amount twice, as authorized and as remaining time, so a
             // template also refills it.
             return r.Class0Authorized() == TimeAmount{5, 7} && r.Class0Remaining() == TimeAmount{5, 7};
         }},
        {"(1)=2\nR 15",
         [](View r) {
             // A line feed between the hours and the R doesn't end the entry; a CR in that place
             // is a format error, as the next test shows.
             return r.Class(1) == ClassTime{{2, 15}, {0, 0}};
         }},
        {"(0)=10",
         [](View r) {
             // Hours alone are enough, and the minutes become 0.
             return r.Class0Authorized() == TimeAmount{10, 0};
         }},
        {"(T)=-R", [](View r) { return !r.Has(StatusFlag::Reviewed); }},
        {"(T)=KF", [](View r) { return r.Has(StatusFlag::Keep) && !r.Has(StatusFlag::FullAccess); }},
        {"(T)=+i", [](View r) { return r.Has(ListFlag::Invisible); }},
        {"(T)=P", [](View r) { return r.Has(ListFlag::PublicAccount); }},
        {"(M)=24", [](View r) { return r.More() == 23; }},
        {"(M)=0", [](View r) { return r.More() == 0; }},
        {"(W)=40(N)=9", [](View r) { return r.Width() == 40 && r.Nulls() == 0; }},
        {"(P)=10(E)=5", [](View r) { return r.Priv() == 10 && r.MinPerCall() == 3; }},
        {"(I)=Y (L)=n", [](View r) { return r.Has(TerminalFlag::Ansi) && !r.Has(TerminalFlag::LineFeed); }},
        {"(U)= y", [](View r) { return r.Has(TerminalFlag::UpperCase); }},
        {"(G)=Y", [](View r) { return r.Has(TerminalFlag::Graphics); }},
        {"(S)=1,2,3,4,5,6", [](View r) { return r.Cls(1) == 1 && r.Cls(4) == 4 && r.Cls(6) == 6; }},
        {"(K)=Y(V)=Y", [](View r) { return r.Has(StatusFlag::CrashMail) && r.Has(StatusFlag::FreeMail); }},
        {"(Y)=65535 (Z)=7", [](View r) { return r.NetMailCredit() == 65535 && r.NetMailDebit() == 7; }},
        {"comment (P)=9\r(E)=8", [](View r) { return r.Priv() == 7 && r.MinPerCall() == 8; }},
        {"(P)=9\x1A(E)=8", [](View r) { return r.Priv() == 9 && r.MinPerCall() == 3; }},
        {std::string_view("(P)=9\0(E)=8", 11), [](View r) { return r.Priv() == 9 && r.MinPerCall() == 3; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        UserRecord r = Base();
        TemplateOutcome outcome = Apply(row.text, r);
        EXPECT_EQ(outcome.end, TemplateEnd::Ended);
        // This reports a stored entry, not a differing byte: (M)=0 on a More that is already 0
        // counts as a change.
        EXPECT_TRUE(outcome.changed);
        EXPECT_TRUE(row.holds(std::as_const(r).View()));
    }
}

// Entries are stored as they are read and nothing is rolled back, so the width from the good first
// line must survive the error in the second.
TEST(TemplateReader, FormatErrorsKeepTheEntriesBeforeThem) {
    // The numbers are just past their limits: 256 for a byte, 65536 for a word, nine digits where
    // (H) accepts eight. The others have an unknown letter, a flag set beyond A4, too few or
    // unknown marks, or a line end inside the entry. (A1)=X-- is an error although the text simply
    // stops there.
    const char* rows[] = {
        "(P)=256",       "(H)=123456789", "(E)=1000000",   "(Y)=65536", "(Q)=1",
        "(A5)=X-------", "(A1)=X--",      "(A1)=X--o----", "(P\r)=1",   "(\r",
        "(I)=\r",        "(I)=Q",         "(T)=\n",        "(T)=Z",     "(3)=10 \r30 HR",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        UserRecord r = Base();
        // The joined string is a temporary that lives until this statement ends, long enough for
        // the view Apply takes of it.
        TemplateOutcome outcome = Apply(std::string("(W)=33\r\n") + text, r);
        EXPECT_EQ(outcome.end, TemplateEnd::FormatError);
        EXPECT_EQ(std::as_const(r).View().Width(), 33);
    }
}

TEST(TemplateReader, TheEndOfTheFileInsideAnEntryEndsItNormally) {
    for (const char* text : {"", "just a comment", "(", "(P", "(P)", "(I)=", "(T)=", "(T)=-", "(A", "(3)=10 H"}) {
        SCOPED_TRACE(text);
        UserRecord r = Base();
        const UserRecord before = r;
        TemplateOutcome outcome = Apply(text, r);
        EXPECT_EQ(outcome.end, TemplateEnd::Ended);
        // Without an equals sign no value was begun, so the record must be untouched. For the
        // other texts only the normal ending is checked.
        if (std::string_view(text).find('=') == std::string_view::npos) {
            EXPECT_FALSE(outcome.changed);
            EXPECT_EQ(r, before);
        }
    }
}

// Written on DOS: CR LF line ends, a number or a Y/N last on each line. The
// number takes the CR with it; the LF must not swallow the next line.
TEST(TemplateReader, ADosFileAppliesEveryLine) {
    const std::string text =
        "Standard user\r\n"
        "(P)=20\r\n"
        "(E)=60\r\n"
        "(I)=Y\r\n"
        "(L)=N\r\n"
        "(A1)=XX------\r\n"
        "(3)=10 HR 30\r\n"
        "(W)=79\r\n"
        "(T)=K\r\n"
        "(J)=5\r\n"
        "\x1A";
    UserRecord r = Base();
    // The remaining checks mean little if reading stopped early, hence the assertion that ends the
    // test.
    ASSERT_EQ(Apply(text, r).end, TemplateEnd::Ended);
    ConstUserRecordView v = std::as_const(r).View();
    EXPECT_EQ(v.Priv(), 20);
    EXPECT_EQ(v.MinPerCall(), 60);
    EXPECT_TRUE(v.Has(TerminalFlag::Ansi));
    EXPECT_FALSE(v.Has(TerminalFlag::LineFeed));
    EXPECT_EQ(v.AuthFlags(1), 0xC0);
    EXPECT_EQ(v.Class(3), (ClassTime{{10, 30}, {0, 0}}));
    EXPECT_EQ(v.Width(), 79);
    EXPECT_TRUE(v.Has(StatusFlag::Keep));
    EXPECT_EQ(v.CallsPer24h(), 5);
}

// Compares whole fields before and after a template that stores several entries, to catch a write
// that strays into a neighbour.
TEST(TemplateReader, ATemplateLeavesTheFieldsItCannotSet) {
    UserRecord r = Base();
    // Gives the note some content, since wiping an empty one would go unnoticed.
    r.View().SetNote("a note");
    const UserRecord before = r;
    Apply("(P)=1(E)=1\r(D)=1/2/3\r(S)=1 1 1 1 1 1\r(T)=-R\r(A3)=XXXXXXXX\r", r);
    for (UserField f : {userfield::kNameFrom, userfield::kPassword, userfield::kNote, userfield::kExpert,
                        userfield::kLastMsgRead, userfield::kBoardFlags1To4, userfield::kAddressBlock}) {
        SCOPED_TRACE(f.offset);
        EXPECT_TRUE(std::ranges::equal(std::as_const(r).View().Field(f), before.View().Field(f)));
    }
}

// Dates are month, day and year since 1900. For 40 days before 3/10/126, ten days reach 2/28, 28
// more reach 1/31 and the last two give 1/29. The year 124 yields 2/28 as well, and the result
// never goes below 1/1 of year 0.
TEST(AgingDates, DaysBeforeGoesBackByWholeMonths) {
    struct Row {
        RecordDate today;
        uint16_t days;
        RecordDate cutoff;
    };
    const Row rows[] = {
        {{3, 10, 126}, 40, {1, 29, 126}},  {{3, 10, 126}, 10, {2, 28, 126}}, {{3, 10, 124}, 10, {2, 28, 124}},
        {{3, 10, 126}, 9, {3, 1, 126}},    {{1, 5, 126}, 5, {12, 31, 125}},  {{5, 1, 100}, 1, {4, 30, 100}},
        {{7, 15, 126}, 365, {7, 15, 125}}, {{1, 1, 0}, 1, {1, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.days);
        EXPECT_EQ(DaysBefore(row.today, row.days), row.cutoff);
    }
}

// The comparison is strict and weighs the year first, then month and day: 12/31/125 is before
// 1/29/126 despite its larger month.
TEST(AgingDates, TheCutoffDayItselfIsNotOld) {
    const RecordDate cutoff{1, 29, 126};
    EXPECT_FALSE(LastOnBefore(cutoff, cutoff));
    EXPECT_TRUE(LastOnBefore({1, 28, 126}, cutoff));
    EXPECT_TRUE(LastOnBefore({12, 31, 125}, cutoff));
    EXPECT_FALSE(LastOnBefore({2, 1, 126}, cutoff));
    EXPECT_FALSE(LastOnBefore({1, 1, 127}, cutoff));
}

TEST(SearchRules, NamesFlagMasksAndPrivileges) {
    UserlogState state{};
    UserRecord r;
    r.View().SetNameAndFrom("AAB", "X");
    r.View().SetAuthFlags(1, 0x81);
    r.View().SetPriv(0);
    const ConstUserRecordView v = std::as_const(r).View();

    state.searchMode = '1';
    // The text may stand anywhere in the name. Finding AB in AAB needs a new start at the second A
    // after the first attempt fails.
    for (auto [text, found] : {std::pair{"AB", true}, {"AAB", true}, {"B", true}, {"ABA", false}, {"AABB", false}}) {
        SCOPED_TRACE(text);
        // The terminator is copied too, or the tail of a longer earlier text would stay behind a
        // shorter one.
        std::memcpy(state.searchText, text, std::strlen(text) + 1);
        EXPECT_EQ(SearchMatches(state, v), found);
    }
    // Flags A1 are 0x81: bit 0x80 is set as asked and 0x02 is clear as asked, so the record
    // matches. Asking for 0x01 to be clear then rules it out.
    state.searchMode = '2';
    state.maskSet[0] = 0x80;
    state.maskClear[0] = 0x02;
    EXPECT_TRUE(SearchMatches(state, v));
    state.maskClear[0] = 0x01;
    EXPECT_FALSE(SearchMatches(state, v));
    // The masks that just failed must play no part in this mode; privilege 0 meets a state that
    // was zeroed at the start.
    state.searchMode = '3';
    EXPECT_TRUE(SearchMatches(state, v));
    // The number 0, not the digit '0': with no mode chosen no record matches.
    state.searchMode = 0;
    EXPECT_FALSE(SearchMatches(state, v));
}

// Reading skips a leading blank and stops at the first character that is no digit, so a text
// without digits gives 0. Only a value above 255 gives no result, which callers must keep apart
// from privilege 0.
TEST(SearchRules, PrivilegeTextsReadAsDecimal) {
    struct Row {
        const char* text;
        std::optional<uint8_t> priv;
    };
    const Row rows[] = {{"abc", 0}, {" 12", 12}, {"7x", 7}, {"255", 255}, {"300", std::nullopt}, {"256", std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParsePrivText(Bytes(row.text)), row.priv);
    }
}

}  // namespace
}  // namespace kesto::testing
