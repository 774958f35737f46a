/*
 * Composes the record screen as text and sends it in pieces. Block functions copy template lines
 * into a Text and overwrite their placeholders with formatted values, so the columns keep their
 * places. Fields must be filled in the order they stand in a template, because the search only
 * moves forward. DrawRecordScreen sends the heading first, then the block or blocks chosen by the
 * display level; DrawStatisticsLines sends the statistics part alone. The record is only read
 * here, and its free text goes through CopyShownText on the way.
 */
#include "userlog/record_screen.h"

#include <utility>

#include <cstring>
#include <string_view>

#include "termio/format.h"
#include "termio/output.h"

namespace kesto {

namespace {

constexpr uint8_t kRule = 0xC4;  // the box-drawing line of the PC character set
constexpr uint8_t kMessageEnd = 0x00;
// Both end bytes are reserved: inside a text either one would cut it short, which is why
// CopyShownText replaces them.
constexpr uint8_t kPromptEnd = 0x80;
constexpr size_t kNameShown = 30;

// One screen text being put together: templates copied in, fields filled
// at the next run of their placeholder.
class Text {
public:
    void Put(std::string_view text) {
        for (char c : text) Byte(static_cast<uint8_t>(c));
    }
    void Repeat(uint8_t c, size_t count) {
        for (size_t i = 0; i < count; ++i) Byte(c);
    }
    // Record text as it stands, cut or padded to width: a byte that would
    // end the text or move the cursor shows as a dot.
    void PutRecordText(std::string_view text, size_t width, bool pad) {
        // The width passed in must not exceed this array, since CopyShownText stops at width and
        // knows nothing of the array's size.
        uint8_t shown[kNoteMaxLength + kAddressTextMaxLength];
        size_t n = CopyShownText(text, width, shown);
        for (size_t i = 0; i < n; ++i) Byte(shown[i]);
        // Cannot go below zero, as the copy never returns more than width.
        if (pad) Repeat(' ', width - n);
    }
    // A line of a template: copied in, then its fields filled with Next.
    void Template(std::string_view line) {
        // The search starts at this line, so record text put earlier is not mistaken for a
        // placeholder even if it contains a run of X.
        lineStart_ = used_;
        cursor_ = used_;
        Put(line);
    }
    // The next run of the placeholder in the current template line.
    uint8_t* Next(std::string_view placeholder) {
        // Needs a Template call since the last Send, which rewinds used_ but leaves the two marks
        // alone.
        std::string_view line(reinterpret_cast<const char*>(bytes_ + lineStart_), used_ - lineStart_);
        size_t at = line.find(placeholder, cursor_ - lineStart_);
        if (at == std::string_view::npos) return scratch_;
        // Moving past the run lets the same placeholder occur several times in a line and be
        // filled from left to right. The caller may write no more bytes than the placeholder has,
        // or it overwrites the template text after it.
        cursor_ = lineStart_ + at + placeholder.size();
        return bytes_ + lineStart_ + at;
    }
    void Flag(std::string_view placeholder, bool on) { *Next(placeholder) = on ? 'Y' : 'N'; }
    void EndLine() { Byte('\r'); }
    void Send(UserlogSession& s, uint8_t end) {
        // The end byte has room even in a full buffer, because Byte stops one short of the array's
        // size. Resetting used_ lets the same Text be filled again.
        bytes_[used_] = end;
        PrintData(s, bytes_);
        used_ = 0;
    }

private:
    void Byte(uint8_t c) {
        // Text beyond the buffer is dropped silently, so long screens have to be sent in parts.
        if (used_ < sizeof bytes_ - 1) bytes_[used_++] = c;
    }

    uint8_t bytes_[1200] = {};
    // Has to hold the longest placeholder in use, the 15 characters of a date with its time.
    uint8_t scratch_[16] = {};  // where a placeholder the template lacks is filled
    size_t used_ = 0;
    size_t lineStart_ = 0;
    size_t cursor_ = 0;
};

void PutStamp(Text& t, const char* placeholder, LogonStamp stamp) {
    const uint8_t bytes[5] = {stamp.date.month, stamp.date.day, stamp.date.yearSince1900, stamp.time1, stamp.time2};
    FormatDateTime(t.Next(placeholder), bytes);
}

void NameLine(Text& t, ConstUserRecordView r, uint32_t record) {
    t.Put("Name(A): ");
    t.PutRecordText(r.Name(), kNameShown, true);
    t.Put(" ");
    // A flag that is off leaves blanks of the same width, so the user number stays in its column.
    t.Put(r.Has(StatusFlag::Reviewed) ? "(R) " : "    ");
    t.Put(r.Has(StatusFlag::Keep) ? "(K) " : "    ");
    t.Put(r.Has(StatusFlag::FullAccess) ? "(F) " : "    ");
    t.Put(r.Has(StatusFlag::NewsRead) ? "(N)" : "   ");
    t.Template(" UserNumber XXXXXXXX");
    FormatDword8(t.Next("XXXXXXXX"), record);
    t.EndLine();
}

// The line is left open on purpose: DrawRecordScreen adds the deleted mark, if there is one,
// before ending it.
void FromLine(Text& t, ConstUserRecordView r) {
    t.Put("From(B): ");
    t.PutRecordText(r.From(), kNameShown, true);
    t.Put(" ");
    t.Put(r.Has(ListFlag::Invisible) ? "(I) " : "    ");
    t.Put(r.Has(ListFlag::PublicAccount) ? "(P)" : "   ");
}

void PasswordAndNote(Text& t, ConstUserRecordView r) {
    t.Put("Password(C): ");
    // Eight stars stand for any password that is not blank, so the screen does not give away its
    // length.
    t.Put(r.IsPasswordBlank() ? "        " : "********");
    t.Repeat(' ', 30);
    t.Template("Last On: MM/DD/YY  MM:SS");
    PutStamp(t, "MM/DD/YY  MM:SS", r.LastOn());
    t.EndLine();
    t.Put("Note(*): ");
    t.PutRecordText(r.Note(), kNoteMaxLength, false);
}

void BlockA(Text& t, ConstUserRecordView r) {
    t.Put("   Authorization            Configuration                  Limit\r");
    t.Repeat(' ', 2);
    t.Repeat(kRule, 15);
    t.Repeat(' ', 6);
    t.Repeat(kRule, 23);
    t.Repeat(' ', 6);
    t.Repeat(kRule, 21);
    t.EndLine();
    t.Template("   (P)riv = XXX        (W)idth=XXX  (M)ore=XXX      Min Per Call(E) XXXXX");
    FormatByte3(t.Next("XXX"), r.Priv());
    FormatByte3(t.Next("XXX"), r.Width());
    const uint8_t more = r.More();
    // The value shown is one above the stored one, except that 0 stays 0: a stored 23 shows as 24.
    FormatByte3(t.Next("XXX"), more == 0 ? 0 : static_cast<uint8_t>(more + 1));
    FormatByte5(t.Next("XXXXX"), r.MinPerCall());
    t.EndLine();
    t.Template("   A(1)=XXXXXXXX       (N)ulls=XX                   Min Per 24hr(F) nnnnn");
    FormatBits(t.Next("XXXXXXXX"), r.AuthFlags(1));
    // Must follow the flag byte: a search for XX from the start of the line would hit the first
    // two of the eight X.
    TwoDigitsBlank(t.Next("XX"), r.Nulls());
    FormatWord5(t.Next("nnnnn"), r.MinPer24h());
    t.EndLine();
    t.Template("   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H)nnnnnnnn");
    FormatBits(t.Next("XXXXXXXX"), r.AuthFlags(2));
    t.Flag("Y", r.Has(TerminalFlag::Graphics));
    t.Flag("Y", r.Has(TerminalFlag::Ansi));
    FormatDword8(t.Next("nnnnnnnn"), r.BytesPer24h());
    t.EndLine();
    t.Template("   A(3)=XXXXXXXX       (L)F=y          (U)C=y       Calls/24hr(J)   xxxxx");
    FormatBits(t.Next("XXXXXXXX"), r.AuthFlags(3));
    t.Flag("y", r.Has(TerminalFlag::LineFeed));
    t.Flag("y", r.Has(TerminalFlag::UpperCase));
    FormatByte5(t.Next("xxxxx"), r.CallsPer24h());
    t.EndLine();
    t.Template("   A(4)=XXXXXXXX       CL(S)=");
    FormatBits(t.Next("XXXXXXXX"), r.AuthFlags(4));
    // The six values vary in length, so they are appended after the template instead of filling
    // fixed places. Each is formatted to five positions and then stripped of its padding, so 5 and
    // 30 come out as 5,30.
    for (int n = 1; n <= 6; ++n) {
        if (n > 1) t.Put(",");
        uint8_t field[5];
        uint8_t digits[5];
        FormatByte5(field, r.Cls(n));
        size_t count = LeftAlign5(digits, field);
        t.Put({reinterpret_cast<const char*>(digits), count});
    }
    t.EndLine();
}

// Declared ahead for BlockB, which ends with these lines.
void StatisticsLines(Text& t, ConstUserRecordView r);

void BlockB(Text& t, ConstUserRecordView r, bool sysopRecord) {
    t.Put("         0        1         2         3         4         5         6   6\r");
    t.Put("         1234567890123456789012345678901234567890123456789012345678901234\r");
    t.Put("SYFGS(Q)=");
    // Record 0 shows every board as open, whatever its stored bits say. The nine characters of the
    // label match the indent of the ruler above, so each mark stands under its number.
    for (int b = 1; b <= kBoardCount; ++b) t.Put(sysopRecord || r.Board(b) ? "X" : ".");
    t.EndLine();
    t.EndLine();
    // The label itself contains an X, so the level is found by the longer run Level=X; its digit
    // goes 6 characters in, past "Level=". One position is all there is, so the level must be 0 to
    // 9.
    t.Template("   E(X)pert Level=X   Last Msg (R)ead=XXXXX   Expiration (D)ate=MM/DD/YY");
    *(t.Next("Level=X") + 6) = static_cast<uint8_t>('0' + r.ExpertLevel());
    FormatWord5(t.Next("XXXXX"), r.LastMsgRead());
    const RecordDate expires = r.Expiration();
    const uint8_t date[3] = {expires.month, expires.day, expires.yearSince1900};
    FormatDate(t.Next("MM/DD/YY"), date);
    t.EndLine();
    t.EndLine();
    StatisticsLines(t, r);
}

void StatisticsLines(Text& t, ConstUserRecordView r) {
    t.Put("        Calls     Connect Time         Downloaded        Uploaded\r");
    t.Template("Totals: xxxxx   xxxxx hrs xx mins    xxxxxxxx bytes  xxxxxxxx bytes");
    FormatWord5(t.Next("xxxxx"), r.CallsTotal());
    const TimeAmount total = r.ConnectTimeTotal();
    FormatWord5(t.Next("xxxxx"), total.hours);
    TwoDigitsBlank(t.Next("xx"), total.minutes);
    FormatDword8(t.Next("xxxxxxxx"), r.DownloadedTotal());
    FormatDword8(t.Next("xxxxxxxx"), r.UploadedTotal());
    t.EndLine();
    t.Template("24 Hrs: xxxxx   xxxxx hrs xx mins    xxxxxxxx bytes");
    FormatByte5(t.Next("xxxxx"), r.Calls24h());
    // The 24 hour time is stored as minutes alone, unlike the total, and is split here: 135 shows
    // as 2 hrs 15 mins.
    const uint16_t minutes = r.ConnectMinutes24h();
    FormatWord5(t.Next("xxxxx"), static_cast<uint16_t>(minutes / 60));
    TwoDigitsBlank(t.Next("xx"), static_cast<uint8_t>(minutes % 60));
    FormatDword8(t.Next("xxxxxxxx"), r.Downloaded24h());
    t.EndLine();
}

// Fills one half of a class row. The row has two halves with the same placeholders, and the second
// call continues where the first stopped.
void ClassColumns(Text& t, TimeAmount authorized, TimeAmount used) {
    FormatWord5(t.Next("xxxxx"), authorized.hours);
    TwoDigitsBlank(t.Next("xx"), authorized.minutes);
    FormatWord5(t.Next("nnnnn"), used.hours);
    TwoDigitsBlank(t.Next("nn"), used.minutes);
}

void BlockC(Text& t, ConstUserRecordView r) {
    t.Put("Cls Time Authorized      Time Used     Cls Time Authorized      Time Used\r");
    for (int half = 0; half < 2; ++half) {
        if (half == 1) t.Repeat(' ', 3);
        t.Repeat(kRule, 3);
        t.Put(" ");
        t.Repeat(kRule, 15);
        t.Repeat(' ', 3);
        t.Repeat(kRule, 14);
    }
    t.EndLine();
    for (int n = 0; n <= 4; ++n) {
        // Each row pairs class n with class n + 5, so row 2 shows classes 2 and 7. The class digit
        // replaces the n between the brackets and must be set before the times of its half.
        t.Template("(n) xxxxx hr xx min  nnnnn hr nn min   (n) xxxxx hr xx min  nnnnn hr nn min");
        *(t.Next("(n)") + 1) = static_cast<uint8_t>('0' + n);
        // Class 0 has accessors of its own; Class(n) is used here for 1 to 9 only.
        if (n == 0) {
            ClassColumns(t, r.Class0Authorized(), r.Class0Used());
        } else {
            ClassTime c = r.Class(n);
            ClassColumns(t, c.authorized, c.used);
        }
        *(t.Next("(n)") + 1) = static_cast<uint8_t>('0' + n + 5);
        ClassTime c = r.Class(n + 5);
        ClassColumns(t, c.authorized, c.used);
        t.EndLine();
    }
    t.EndLine();
}

void BlockD(Text& t, ConstUserRecordView r) {
    constexpr const char* kStamp = "MM/DD/YY  MM:SS";
    t.Template("Has logged on XXXXX Times.     Previous 9 in reverse order: MM/DD/YY  MM:SS");
    FormatWord5(t.Next("XXXXX"), r.CallsTotal());
    PutStamp(t, kStamp, r.PreviousLogon(0));
    t.EndLine();
    for (int row = 0; row < 2; ++row) {
        t.Template("MM/DD/YY  MM:SS     MM/DD/YY  MM:SS     MM/DD/YY  MM:SS     MM/DD/YY  MM:SS");
        // Logon 0 is already on the heading line, so the two rows take 1 to 4 and 5 to 8.
        for (int i = 0; i < 4; ++i) PutStamp(t, kStamp, r.PreviousLogon(1 + row * 4 + i));
        t.EndLine();
    }
    t.EndLine();
    t.Put("                        Net Mail Authorization\r");
    t.Repeat(' ', 24);
    t.Repeat(kRule, 22);
    t.EndLine();
    t.Template("        Net Mail Credit(Y): xxxxx cents    Crash Mail(K) = Y");
    FormatWord5(t.Next("xxxxx"), r.NetMailCredit());
    // The label has a Y in its brackets too. Filling the credit first moves the search past it to
    // the Y at the end of the line.
    t.Flag("Y", r.Has(StatusFlag::CrashMail));
    t.EndLine();
    t.Template("        Net Mail Debit(Z):  xxxxx cents     Free Mail(V) = Y");
    FormatWord5(t.Next("xxxxx"), r.NetMailDebit());
    t.Flag("Y", r.Has(StatusFlag::FreeMail));
    t.EndLine();
}

void BlockE(Text& t, ConstUserRecordView r) {
    struct Label {
        const char* text;
        AddressText field;
    };
    // The screen lists Cntry before Phone, the other way round from the block.
    static constexpr Label kLabels[] = {
        {"Addr1(!): ", AddressText::Addr1}, {"Addr2(@): ", AddressText::Addr2}, {" City(#): ", AddressText::City},
        {"State($): ", AddressText::State}, {"  Zip(%): ", AddressText::Zip},   {"Cntry(^): ", AddressText::Cntry},
        {"Phone(&): ", AddressText::Phone},
    };
    const AddressTexts texts = r.Address();
    t.EndLine();
    for (const Label& label : kLabels) {
        t.Put(label.text);
        // Indexed by the field's own number, so the order of kLabels can change without mixing up
        // the texts.
        t.PutRecordText(texts[static_cast<size_t>(label.field)], kAddressTextMaxLength, false);
        t.EndLine();
    }
}

}  // namespace

// Writes no terminator; the count returned is the only sign of where the text ends. The output
// needs room for the smaller of width and the text's length.
size_t CopyShownText(std::string_view text, size_t width, uint8_t* out) {
    size_t n = 0;
    for (; n < text.size() && n < width; ++n) {
        auto c = static_cast<uint8_t>(text[n]);
        // Control bytes include 0, so both end bytes are covered. Other bytes above 0x80 pass
        // through unchanged.
        out[n] = c < 0x20 || c == 0x7F || c == kPromptEnd ? '.' : c;
    }
    return n;
}

void DrawRecordScreen(UserlogSession& s) {
    const ConstUserRecordView r = std::as_const(s.state.recordBuffer).View();
    // The host's clear for an ANSI caller, else a form feed: a bare form
    // feed leaves a modern terminal's screen as it was.
    ClearScreen(s);
    Text t;
    NameLine(t, r, s.state.currentRecord);
    FromLine(t, r);
    // Sent with the prompt end because the line goes on: the next text completes it.
    t.Send(s, kPromptEnd);
    if (r.Has(StatusFlag::Deleted)) t.Put("               *Deleted*");
    t.EndLine();
    PasswordAndNote(t, r);
    t.Send(s, kMessageEnd);
    if (s.state.loggedOnLine != 0) {
        t.Template("    ---> User Now Logged on to Line xx!");
        TwoDigits(t.Next("xx"), static_cast<uint8_t>(s.state.loggedOnLine - 1));
    }
    t.Send(s, kMessageEnd);

    const bool sysopRecord = s.state.currentRecord == 0;
    // The modulo keeps any stored level within the known range; a remainder without a case of its
    // own shows the address block.
    switch (s.state.displayLevel % kDisplayLevels) {
        case 0: BlockA(t, r); break;
        case 1:
            BlockA(t, r);
            // Empties the buffer between the two blocks, so that each has the full room to itself.
            t.Send(s, kMessageEnd);
            BlockB(t, r, sysopRecord);
            break;
        case 2:
            BlockC(t, r);
            t.Send(s, kMessageEnd);
            BlockD(t, r);
            break;
        default: BlockE(t, r); break;
    }
    t.Send(s, kMessageEnd);
}

void DrawStatisticsLines(UserlogSession& s) {
    Text t;
    StatisticsLines(t, std::as_const(s.state.recordBuffer).View());
    t.Send(s, kPromptEnd);
}

}  // namespace kesto
