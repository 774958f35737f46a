// TIME and DATE: show the clock, then set it from the arguments or from an
// answer, asking again after every answer that does not parse.
#include "shell/loop/arguments.h"
#include "shell/commands/clock_text.h"
#include "shell/loop/commands.h"
#include "shell/paths/dos_calls.h"
#include "shell/loop/messages.h"
#include "termio/host_text.h"
#include "termio/line_input.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kAnswerLength = 40;
constexpr unsigned kFieldLimit = 256;

// One field of a time or date: digits only (none counts as 0), below 256.
std::optional<uint8_t> ReadField(ShellSession& s) {
    NextArgument(s, Delimiters::Numeric);
    unsigned value = 0;
    for (const uint8_t* p = s.state.shell.argText; *p != 0; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        value = value * 10 + (*p - '0');
        if (value >= kFieldLimit) return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

// Up to four fields: hours, minutes, seconds, hundredths.
std::optional<DosTime> ParseTime(ShellSession& s) {
    uint8_t fields[4] = {};
    for (uint8_t& field : fields) {
        std::optional<uint8_t> value = ReadField(s);
        if (!value) return std::nullopt;
        field = *value;
        if (s.state.shell.argDelimiter == 0) return DosTime{fields[0], fields[1], fields[2], fields[3]};
    }
    return std::nullopt;  // a fifth field
}

// Exactly three fields in the country's order; two-digit years 80-99 are
// 1980-1999 and 0-79 are 2000-2079.
std::optional<DosDate> ParseDate(ShellSession& s) {
    uint8_t fields[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        std::optional<uint8_t> value = ReadField(s);
        if (!value) return std::nullopt;
        fields[i] = *value;
        bool more = s.state.shell.argDelimiter != 0;
        if (more != (i < 2)) return std::nullopt;
    }
    uint8_t month = fields[0], day = fields[1], year = fields[2];
    uint8_t order = s.frame.country.dateOrder;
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

enum class Answer : uint8_t { Given, Empty };

// Shows the question and reads the answer; the parser then walks it.
Answer Ask(ShellSession& s, const uint8_t* question) {
    PrintData(s, question);
    uint8_t length = InputLine(s, kAnswerLength);
    SetArgumentText(s, s.input.lineBuffer, length);
    return s.state.shell.argDelimiter == 0 ? Answer::Empty : Answer::Given;
}

// An answer whose first word starts with a delimiter is refused unread.
bool StartsWithDelimiter(const ShellSession& s) {
    const ShellState& sh = s.state.shell;
    return IsDelimiter(sh.parseCopy[sh.argPos], Delimiters::Standard);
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
    ShellState& sh = s.state.shell;
    bool fromArguments = false;
    if (sh.argDelimiter == 0) {
        uint8_t field[kTimeTextWidth + 1];
        TimeText(s.frame.country, GetTime(s), field);
        field[kTimeTextWidth] = 0;
        PrintConst(s, msg::kCurrentTime);
        PrintData(s, field);
    } else if (sh.argDelimiter != ' ') {
        PrintConst(s, msg::kInvalidTime);
    } else {
        fromArguments = true;
    }
    static const uint8_t* const kQuestion = reinterpret_cast<const uint8_t*>(msg::kEnterNewTime);
    for (;;) {
        if (!fromArguments) {
            if (Ask(s, kQuestion) == Answer::Empty) return Next::Continue;
            if (StartsWithDelimiter(s)) {
                PrintConst(s, msg::kInvalidTime);
                continue;
            }
        }
        fromArguments = false;
        if (std::optional<DosTime> time = ParseTime(s)) {
            SetTime(s, *time);  // DOS refuses a time out of range; it is left unchanged
            return Next::Continue;
        }
        PrintConst(s, msg::kInvalidTime);
    }
}

Next CmdDate(ShellSession& s) {
    ShellState& sh = s.state.shell;
    bool fromArguments = false;
    if (sh.argDelimiter == 0) {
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
    } else if (sh.argDelimiter != ' ') {
        PrintConst(s, msg::kInvalidDate);
    } else {
        fromArguments = true;
    }
    uint8_t question[32];
    DateQuestion(s, question);
    for (;;) {
        if (!fromArguments) {
            if (Ask(s, question) == Answer::Empty) return Next::Continue;
            if (StartsWithDelimiter(s)) {
                PrintConst(s, msg::kInvalidDate);
                continue;
            }
        }
        fromArguments = false;
        if (std::optional<DosDate> date = ParseDate(s)) {
            SetDate(s, *date);  // DOS refuses a date that does not exist; it is left unchanged
            return Next::Continue;
        }
        PrintConst(s, msg::kInvalidDate);
    }
}

}  // namespace kesto
