/*
 * Parses the text after IF into an IfCondition without evaluating it. ParseIfCondition takes off
 * NOT, ReadCondition picks the kind of test from the first word and the delimiter that ended it,
 * and the cursor left over becomes the command to run. The words are views into the line the
 * cursor walks, so that text must stay unchanged while they are in use. Every failure comes back
 * as a default IfCondition, whose test is SyntaxError.
 */
#include "shell/batch/if_condition.h"

#include <optional>

#include "platform/memory/ascii.h"

namespace kesto {

namespace {

bool SameWordIgnoringCase(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (AsciiUpper(word[i]) != upper[i]) return false;
    return true;
}

bool AllDigits(std::string_view text) {
    // Without this an empty word would pass as a number.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

IfCondition Strings(std::string_view left, std::string_view right) {
    IfCondition condition;
    condition.test = IfTest::Strings;
    condition.left = left;
    condition.right = right;
    return condition;
}

// The condition whose first word has been read; the cursor stands after it.
IfCondition ReadCondition(std::string_view first, ArgumentCursor& cursor) {
    const IfCondition syntax;
    if (cursor.delimiter == '=') {
        // left=right or left==right, read after the "=" that ended the left word.
        std::optional<std::string_view> next = NextWord(cursor);
        // The first "=" only ended the left word, so the second must open this one: "a==b" reads
        // "=b" here, while "a=b" reads "b" and is refused.
        if (!next || next->empty() || next->front() != '=') return syntax;
        if (next->size() > 1) return Strings(first, next->substr(1));
        // The "=" stood alone, as in "a== b", so the right side is the next word.
        std::optional<std::string_view> right = NextWord(cursor);
        if (!right) return syntax;
        return Strings(first, *right);
    }
    // Tested after the "=" case, so "exist==x" compares strings and is not a file test.
    if (SameWordIgnoringCase(first, "EXIST")) {
        std::optional<std::string_view> name = NextWord(cursor);
        if (!name || name->empty()) return syntax;
        IfCondition condition;
        condition.test = IfTest::Exist;
        condition.left = *name;
        return condition;
    }
    if (SameWordIgnoringCase(first, "ERRORLEVEL")) {
        std::optional<std::string_view> level = NextWord(cursor);
        if (!level || !AllDigits(*level)) return syntax;
        IfCondition condition;
        // The number is only checked for form; its value is not kept.
        condition.test = IfTest::ErrorLevel;
        return condition;
    }
    if (cursor.delimiter != ' ') return syntax;
    std::optional<std::string_view> equals = NextWord(cursor);
    // With a space after the left word, "==" must stand alone: "a == b" passes, "a ==b" does not.
    if (!equals || *equals != "==") return syntax;
    std::optional<std::string_view> right = NextWord(cursor);
    if (!right) return syntax;
    return Strings(first, *right);
}

}  // namespace

IfCondition ParseIfCondition(ArgumentCursor cursor) {
    if (cursor.delimiter != ' ') return IfCondition{};
    std::string_view first = NextWord(cursor, Delimiters::Compare).value_or(std::string_view{});
    bool negate = false;
    // NOT counts only before a space; in "not==x" it is the left word of a comparison.
    if (SameWordIgnoringCase(first, "NOT") && cursor.delimiter == ' ') {
        negate = true;
        first = NextWord(cursor, Delimiters::Compare).value_or(std::string_view{});
    }
    IfCondition condition = ReadCondition(first, cursor);
    if (condition.test == IfTest::SyntaxError) return IfCondition{};
    condition.negate = negate;
    // May stand at the end of the line, with delimiter 0; CmdIf reports a missing command, and
    // only when the condition calls for one.
    condition.command = cursor;
    return condition;
}

}  // namespace kesto
