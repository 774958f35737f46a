// TIME and DATE: show the clock, then set it from the arguments or from an
// answer, asking again after every answer that does not parse.
#include "shell/commands/clock_text.h"
#include "shell/loop/arguments.h"
#include "shell/loop/commands.h"
#include "shell/loop/messages.h"
#include "shell/paths/dos_calls.h"
#include "termio/host_text.h"
#include "termio/line_input.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kAnswerLength = 40;
constexpr unsigned kFieldLimit = 256;

// One field of a time or date: digits only (none counts as 0), below 256.
std::optional<uint8_t> ReadField(ArgumentCursor& cursor) {
    std::string_view word = NextWord(cursor, Delimiters::Numeric).value_or(std::string_view{});
    unsigned value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value >= kFieldLimit) return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

// Up to four fields: hours, minutes, seconds, hundredths.
std::optional<DosTime> ParseTime(ArgumentCursor cursor) {
    uint8_t fields[4] = {};
    for (uint8_t& field : fields) {
        std::optional<uint8_t> value = ReadField(cursor);
        if (!value) return std::nullopt;
        field = *value;
        if (cursor.delimiter == 0) return DosTime{fields[0], fields[1], fields[2], fields[3]};
    }
    return std::nullopt;  // a fifth field
}

// Exactly three fields in the country's order; two-digit years 80-99 are
// 1980-1999 and 0-79 are 2000-2079.
std::optional<DosDate> ParseDate(ArgumentCursor cursor, const CountrySettings& country) {
    uint8_t fields[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        std::optional<uint8_t> value = ReadField(cursor);
        if (!value) return std::nullopt;
        fields[i] = *value;
        bool more = cursor.delimiter != 0;
        if (more != (i < 2)) return std::nullopt;
    }
    uint8_t month = fields[0], day = fields[1], year = fields[2];
    uint8_t order = country.dateOrder;
    if (order == 1) {
        day = fields[0];
        month = fields[1];
    } else if (order == 2) {
        year = fields[0];
        month = fields[1];
        day = fields[2];
    }
    uint16_t fullYear = static_cast<uint16_t>(1900 + year);
    if (fullYear < 1980) fullYear = static_cast<uint16_t>(fullYear + 100);
    return DosDate{fullYear, month, day, 0};
}

// Shows the question and reads the answer: the walk over it, its delimiter
// 0 when it is empty. The answer stays in the line buffer while it is parsed.
ArgumentCursor Ask(ShellSession& s, const uint8_t* question) {
    PrintData(s, question);
    uint8_t length = InputLine(s, kAnswerLength);
    std::string_view answer(reinterpret_cast<const char*>(s.input.lineBuffer), length);
    return CursorAtStart(answer.substr(0, answer.find('\0')));
}

// An answer whose first word starts with a delimiter is refused unread.
bool StartsWithDelimiter(const ArgumentCursor& cursor) {
    uint8_t c = cursor.pos < cursor.line.size() ? static_cast<uint8_t>(cursor.line[cursor.pos]) : 0;
    return IsDelimiter(c, Delimiters::Standard);
}

void DateQuestion(ShellSession& s, uint8_t* out) {
    size_t n = 0;
    for (; msg::kEnterNewDate[n] != 0; ++n) out[n] = static_cast<uint8_t>(msg::kEnterNewDate[n]);
    out[n] = kPromptEnd;
    out[n + 1] = kMessageEnd;
    const CountrySettings& country = s.frame.country;
    uint8_t* field = out + 16;  // the "mm-dd-yy" in the parenthesis
    const char* order = country.dateOrder == 1 ? "ddmmyy" : country.dateOrder == 2 ? "yymmdd" : "mmddyy";
    for (size_t f = 0; f < 3; ++f) {
        field[f * 3] = static_cast<uint8_t>(order[f * 2]);
        field[f * 3 + 1] = static_cast<uint8_t>(order[f * 2 + 1]);
    }
    field[2] = country.dateSeparator;
    field[5] = country.dateSeparator;
}

}  // namespace

Next CmdTime(ShellSession& s) {
    ArgumentCursor cursor = ArgumentsOf(s);
    bool fromArguments = false;
    if (cursor.delimiter == 0) {
        uint8_t field[kTimeTextWidth + 1];
        TimeText(s.frame.country, GetTime(s), field);
        field[kTimeTextWidth] = 0;
        PrintConst(s, msg::kCurrentTime);
        PrintData(s, field);
    } else if (cursor.delimiter != ' ') {
        PrintConst(s, msg::kInvalidTime);
    } else {
        fromArguments = true;
    }
    static const uint8_t* const kQuestion = reinterpret_cast<const uint8_t*>(msg::kEnterNewTime);
    for (;;) {
        if (!fromArguments) {
            cursor = Ask(s, kQuestion);
            if (cursor.delimiter == 0) return Next::Continue;
            if (StartsWithDelimiter(cursor)) {
                PrintConst(s, msg::kInvalidTime);
                continue;
            }
        }
        fromArguments = false;
        if (std::optional<DosTime> time = ParseTime(cursor)) {
            SetTime(s, *time);  // DOS refuses a time out of range; it is left unchanged
            return Next::Continue;
        }
        PrintConst(s, msg::kInvalidTime);
    }
}

Next CmdDate(ShellSession& s) {
    ArgumentCursor cursor = ArgumentsOf(s);
    bool fromArguments = false;
    if (cursor.delimiter == 0) {
        DosDate date = GetDate(s);
        uint8_t field[kDateTextWidth + 1];
        DateText(s.frame.country, date.month, date.day, static_cast<uint8_t>(date.year % 100), field);
        field[kDateTextWidth] = 0;
        uint8_t day[kDayNameWidth + 1];
        for (size_t i = 0; i < kDayNameWidth; ++i) day[i] = static_cast<uint8_t>(DayName(date.dayOfWeek)[i]);
        day[kDayNameWidth] = kPromptEnd;
        PrintConst(s, msg::kCurrentDate);
        PrintData(s, day);
        PrintData(s, field);
    } else if (cursor.delimiter != ' ') {
        PrintConst(s, msg::kInvalidDate);
    } else {
        fromArguments = true;
    }
    uint8_t question[32];
    DateQuestion(s, question);
    for (;;) {
        if (!fromArguments) {
            cursor = Ask(s, question);
            if (cursor.delimiter == 0) return Next::Continue;
            if (StartsWithDelimiter(cursor)) {
                PrintConst(s, msg::kInvalidDate);
                continue;
            }
        }
        fromArguments = false;
        if (std::optional<DosDate> date = ParseDate(cursor, s.frame.country)) {
            SetDate(s, *date);  // DOS refuses a date that does not exist; it is left unchanged
            return Next::Continue;
        }
        PrintConst(s, msg::kInvalidDate);
    }
}

}  // namespace kesto
