// COPY's command line split as text, without a session: sources and their
// switches, "+" joins, the destination, and the refusals the text decides.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "shell/copy/copy_arguments.h"

namespace kesto::testing {
namespace {

// The cursor the command loop leaves after the name "COPY".
ArgumentCursor AfterName(std::string_view line) { return CursorAfterWord(line, 4); }

// Sources as "name" with ":A" or ":B" for a mode and "!" for a bad switch,
// separated by "|".
std::string Sources(const CopyArguments& args) {
    std::string out;
    for (uint16_t i = 0; i < args.sourceCount; ++i) {
        const CopySource& source = args.sources[i];
        if (i != 0) out += '|';
        out += source.name;
        if (source.mode == SourceMode::Ascii) out += ":A";
        if (source.mode == SourceMode::Binary) out += ":B";
        if (source.badSwitch) out += '!';
    }
    return out;
}

// The destination's name ("-" when none is given) and its switches.
std::string Destination(const CopyDestination& d) {
    std::string out = d.given ? std::string(d.name) : "-";
    if (d.appendEof) out += " eof";
    if (d.paging) out += " paging";
    if (d.refused) out += " refused";
    return out;
}

TEST(CopyArgumentsTest, SplitsTheLine) {
    struct Row {
        const char* name;
        std::string_view line;
        CopyLineError error;
        const char* sources;
        const char* destination;
    };
    using E = CopyLineError;
    const Row rows[] = {
        {"nothing after the name", "COPY", E::NoArguments, "", "-"},
        {"only spaces after the name", "COPY   ", E::NoArguments, "", "-"},
        {"a switch right after the name", "COPY/A x", E::BadStart, "", "-"},
        {"a plus right after the name", "COPY+x", E::BadStart, "", "-"},
        {"one source", "COPY a.txt", E::None, "a.txt", "-"},
        {"source and destination", "COPY a b", E::None, "a", "b"},
        {"the last source switch counts", "COPY a/b/a b", E::None, "a:A", "b"},
        {"/V reads binary", "COPY a/v b", E::None, "a:B", "b"},
        {"a switch after a space is the source's", "COPY a /a b", E::None, "a:A", "b"},
        {"an unknown source switch", "COPY a/x b", E::None, "a!", "b"},
        {"a switch of two letters", "COPY a/ab b", E::None, "a!", "b"},
        {"an empty switch", "COPY a/ b", E::None, "a!", "b"},
        {"joined sources", "COPY a+b/a+c/b d", E::None, "a|b:A|c:B", "d"},
        {"joined, no destination", "COPY a+b", E::None, "a|b", "-"},
        {"an empty source between plus signs", "COPY a++b", E::None, "a||b", "-"},
        {"a plus before the space", "COPY a+ b", E::None, "a|", "b"},
        {"a later bad switch waits its turn", "COPY a+b/x+c d", E::None, "a|b!|c", "d"},
        {"destination switches, the last of A and B counts", "COPY a b/b/a/p/v", E::None, "a", "b eof paging"},
        {"destination /B after /A", "COPY a b/a/b", E::None, "a", "b"},
        {"destination switch after a space", "COPY a b /p", E::None, "a", "b paging"},
        {"an unknown destination switch", "COPY a b/x", E::None, "a", "b refused"},
        {"a third word", "COPY a b c", E::None, "a", "b refused"},
        {"a comma after the destination", "COPY a b,c", E::None, "a", "b refused"},
        {"a comma after the source", "COPY a,b c", E::BrokenList, "a", "-"},
        {"a semicolon in a joined list", "COPY a+b;c d", E::BrokenList, "a|b", "-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CopyArguments args = ParseCopyArguments(AfterName(row.line));
        EXPECT_EQ(args.error, row.error);
        EXPECT_EQ(Sources(args), row.sources);
        EXPECT_EQ(Destination(args.destination), row.destination);
    }
}

// A word longer than an argument holds is cut, as the session's argument
// text is; the walk still goes past all of it.
TEST(CopyArgumentsTest, LongNamesAreCutToAnArgument) {
    std::string line = "COPY " + std::string(kMaxArgumentLength + 10, 'x') + " d";
    CopyArguments args = ParseCopyArguments(AfterName(line));
    ASSERT_EQ(args.sourceCount, 1);
    EXPECT_EQ(args.sources[0].name, std::string(kMaxArgumentLength, 'x'));
    EXPECT_EQ(Destination(args.destination), "d");
}

}  // namespace
}  // namespace kesto::testing
