/*
 * Turns a stream of template characters into changes to one user record. Run looks for an opening
 * parenthesis, Entry picks the field by its letter and skips the label up to the equals sign, and
 * a reader for that kind of value parses and stores it. Each step reports a value, the end of the
 * input or a format error, and the last two travel back up to Run, which stops there. Characters
 * are read once with no way back, so what one reader consumes is gone for the next.
 */
#include "userlog/template_reader.h"

#include <optional>

#include "platform/memory/ascii.h"

namespace kesto {

namespace {

constexpr uint8_t kEnd = 0;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr int kMaxDigits = 8;
constexpr uint16_t kMinutesPerDay = 1440;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// How a read step went: a value, the end of the file, or a format error.
enum class Step : uint8_t { Value, End, Error };

template <typename T>
struct Read {
    Step step = Step::Error;
    T value{};
};

class Reader {
public:
    Reader(TemplateSource& source, UserRecordView record) : source_(source), record_(record) {}

    // With "(P)riv=20 normal user", Number takes the blank after 20, the n starts a comment and
    // the rest of the line is skipped. An input that ends inside a label counts as a normal end,
    // not as a format error.
    TemplateOutcome Run() {
        for (;;) {
            const uint8_t c = source_.Next();
            if (c == kEnd) return {TemplateEnd::Ended, changed_};
            if (IsBlank(c) || IsLineEnd(c)) continue;
            if (c != '(') {
                // A comment, or what follows a value: skipped to its line end.
                if (SkipLine() == Step::End) return {TemplateEnd::Ended, changed_};
                continue;
            }
            switch (Entry()) {
                case Step::Value: break;
                case Step::End: return {TemplateEnd::Ended, changed_};
                case Step::Error: return {TemplateEnd::FormatError, changed_};
            }
        }
    }

private:
    Step SkipLine() {
        for (;;) {
            const uint8_t c = source_.Next();
            if (c == kEnd) return Step::End;
            if (IsLineEnd(c)) return Step::Value;
        }
    }

    // The next non-blank character; a line end is a format error.
    Read<uint8_t> NonBlank() {
        for (;;) {
            const uint8_t c = source_.Next();
            if (c == kEnd) return {Step::End};
            if (IsLineEnd(c)) return {Step::Error};
            if (!IsBlank(c)) return {Step::Value, c};
        }
    }

    // Everything up to and including the "=".
    Step SkipToEquals() {
        for (;;) {
            const uint8_t c = source_.Next();
            if (c == kEnd) return Step::End;
            if (IsLineEnd(c)) return Step::Error;
            if (c == '=') return Step::Value;
        }
    }

    // Blanks, then up to 8 digits; the character after them is consumed.
    Read<uint32_t> Number(uint32_t max) {
        // No digits give 0. Any non-digit ends the number, the end of the input included, so a
        // last value without a line end is still stored.
        uint8_t c = source_.Next();
        while (IsBlank(c)) c = source_.Next();
        uint32_t value = 0;
        for (int digits = 0; c >= '0' && c <= '9'; ++digits, c = source_.Next()) {
            // The ninth digit is refused, so value stays at or below 99,999,999 and fits 32 bits.
            // This is the real limit for the H field, whose max lets everything through.
            if (digits == kMaxDigits) return {Step::Error};
            value = value * 10u + static_cast<uint32_t>(c - '0');
        }
        if (value > max) return {Step::Error};
        return {Step::Value, value};
    }
    Read<uint32_t> Byte() { return Number(0xFF); }
    Read<uint32_t> Word() { return Number(0xFFFF); }

    Read<bool> YesNo() {
        Read<uint8_t> c = NonBlank();
        if (c.step != Step::Value) return {c.step};
        const uint8_t upper = AsciiUpper(c.value);
        if (upper != 'Y' && upper != 'N') return {Step::Error};
        return {Step::Value, upper == 'Y'};
    }

    // Starts from the record's present flags, so "-" keeps a bit: "X.------" on 0x41 gives 0xC1,
    // then 0x81. The byte is stored after all eight characters, so a bad one leaves it untouched.
    // The end of the input inside a mask is a format error.
    Step Mask(int n) {
        uint8_t c = source_.Next();
        while (IsBlank(c)) c = source_.Next();
        uint8_t flags = record_.AuthFlags(n);
        // The next character is read only while a bit is left; otherwise the one after the mask
        // would be lost to Run.
        for (int bit = 7; bit >= 0; --bit, c = bit >= 0 ? source_.Next() : c) {
            const auto mask = static_cast<uint8_t>(1u << bit);
            if (c == 'X' || c == 'x') {
                flags |= mask;
            } else if (c == '.') {
                flags = static_cast<uint8_t>(flags & ~mask);
            } else if (c != '-') {
                return Step::Error;
            }
        }
        Store([&] { record_.SetAuthFlags(n, flags); });
        return Step::Value;
    }

    // Sets changed_ even when the new value equals the old, so the flag tells that something was
    // stored, not that the record differs.
    template <typename Apply>
    void Store(Apply apply) {
        apply();
        changed_ = true;
    }

    // A number field: read with the reader, stored with set.
    template <typename Set>
    Step NumberField(Read<uint32_t> read, Set set) {
        if (read.step == Step::Value) Store([&] { set(read.value); });
        return read.step;
    }

    template <typename Set>
    Step YesNoField(Set set) {
        Read<bool> read = YesNo();
        if (read.step == Step::Value) Store([&] { set(read.value); });
        return read.step;
    }

    // Reads hours, a later R, then minutes: "2 hr 30" stores 2:00 and then 2:30. Word has already
    // consumed the character right after the hours, so that one cannot serve as the R.
    Step ClassTimeValue(int n) {
        Read<uint32_t> hours = Word();
        if (hours.step != Step::Value) return hours.step;
        auto set = [&](uint8_t minutes) {
            const TimeAmount t{static_cast<uint16_t>(hours.value), minutes};
            if (n == 0) {
                record_.SetClass0Authorized(t);
                record_.SetClass0Remaining(t);
            } else {
                record_.SetClass(n, ClassTime{t, {}});
            }
        };
        // Stored before the R is sought, so the hours stay in the record with 0 minutes if the
        // file ends early.
        Store([&] { set(0); });
        for (;;) {
            const uint8_t c = source_.Next();
            if (c == kEnd) return Step::End;
            if (c == '\r') return Step::Error;
            if (c == 'R' || c == 'r') break;
        }
        Read<uint32_t> minutes = Byte();
        if (minutes.step == Step::Value) set(static_cast<uint8_t>(minutes.value));
        return minutes.step;
    }

    // "K" and "+K" set the flag, "-K" clears it; one entry changes one flag. These letters are
    // separate from the field letters: K is Keep here but crash mail as a field.
    Step Flag() {
        Read<uint8_t> c = NonBlank();
        if (c.step != Step::Value) return c.step;
        bool on = true;
        if (c.value == '+' || c.value == '-') {
            on = c.value == '+';
            c = NonBlank();
            if (c.step != Step::Value) return c.step;
        }
        switch (AsciiUpper(c.value)) {
            case 'I': Store([&] { record_.Set(ListFlag::Invisible, on); }); break;
            case 'P': Store([&] { record_.Set(ListFlag::PublicAccount, on); }); break;
            case 'K': Store([&] { record_.Set(StatusFlag::Keep, on); }); break;
            case 'R': Store([&] { record_.Set(StatusFlag::Reviewed, on); }); break;
            case 'F': Store([&] { record_.Set(StatusFlag::FullAccess, on); }); break;
            default: return Step::Error;
        }
        return Step::Value;
    }

    // Each byte is stored as soon as it is read, so an error in the fourth leaves the first three
    // changed. One character between numbers is enough, as Number consumes it.
    Step Bytes(int count, void (UserRecordView::*set)(int, uint8_t) const, int first) {
        for (int i = 0; i < count; ++i) {
            Read<uint32_t> read = Byte();
            if (read.step != Step::Value) return read.step;
            Store([&] { (record_.*set)(first + i, static_cast<uint8_t>(read.value)); });
        }
        return Step::Value;
    }

    // All three parts are read before the store, so a bad part leaves the old date whole. They are
    // passed on in file order, each checked only against 255.
    Step Date() {
        uint8_t parts[3] = {};
        for (uint8_t& part : parts) {
            Read<uint32_t> read = Byte();
            if (read.step != Step::Value) return read.step;
            part = static_cast<uint8_t>(read.value);
        }
        Store([&] { record_.SetExpiration({parts[0], parts[1], parts[2]}); });
        return Step::Value;
    }

    // The letter is checked before the label is skipped, so an unknown one is an error even
    // without an equals sign. The digit of an A field must follow directly: "(A2) flags=X-------"
    // sets bit 7 of the second flag byte.
    Step Entry() {
        Read<uint8_t> letter = NonBlank();
        if (letter.step != Step::Value) return letter.step;
        const uint8_t field = AsciiUpper(letter.value);
        int flagByte = 0;
        if (field == 'A') {
            const uint8_t digit = source_.Next();
            if (digit == kEnd) return Step::End;
            if (digit < '1' || digit > '4') return Step::Error;
            flagByte = digit - '0';
        } else if (!IsField(field)) {
            return Step::Error;
        }
        if (Step equals = SkipToEquals(); equals != Step::Value) return equals;
        if (flagByte != 0) return Mask(flagByte);
        return Value(field);
    }

    // The loop over the literal also visits its closing 0, which must not count as a letter. A is
    // handled in Entry. A letter added here needs a case in Value, or it falls through to the
    // class times.
    static bool IsField(uint8_t letter) {
        for (char c : "PEFHJD0123456789TMWNILUGSKVYZ")
            if (c != 0 && static_cast<uint8_t>(c) == letter) return true;
        return false;
    }

    Step Value(uint8_t field) {
        UserRecordView& r = record_;
        auto byte = [](auto set) { return [set](uint32_t v) { set(static_cast<uint8_t>(v)); }; };
        auto word = [](auto set) { return [set](uint32_t v) { set(static_cast<uint16_t>(v)); }; };
        switch (field) {
            case 'P': return NumberField(Byte(), byte([&](uint8_t v) { r.SetPriv(v); }));
            case 'E': return NumberField(Byte(), byte([&](uint8_t v) { r.SetMinPerCall(v); }));
            case 'F':
                return NumberField(Word(), [&](uint32_t v) {
                    // Clipped, not refused: 2000 is stored as 1440.
                    r.SetMinPer24h(static_cast<uint16_t>(v > kMinutesPerDay ? kMinutesPerDay : v));
                });
            case 'H': return NumberField(Number(0xFFFFFFFF), [&](uint32_t v) { r.SetBytesPer24h(v); });
            case 'J': return NumberField(Byte(), byte([&](uint8_t v) { r.SetCallsPer24h(v); }));
            case 'D': return Date();
            case 'T': return Flag();
            case 'M':
                // Stored one lower than typed, 24 as 23; 0 stays 0 instead of wrapping to 255.
                return NumberField(Byte(), [&](uint32_t v) { r.SetMore(static_cast<uint8_t>(v == 0 ? 0 : v - 1)); });
            case 'W': return NumberField(Byte(), byte([&](uint8_t v) { r.SetWidth(v); }));
            case 'N': return NumberField(Byte(), byte([&](uint8_t v) { r.SetNulls(v); }));
            case 'I': return YesNoField([&](bool on) { r.Set(TerminalFlag::Ansi, on); });
            case 'L': return YesNoField([&](bool on) { r.Set(TerminalFlag::LineFeed, on); });
            case 'U': return YesNoField([&](bool on) { r.Set(TerminalFlag::UpperCase, on); });
            case 'G': return YesNoField([&](bool on) { r.Set(TerminalFlag::Graphics, on); });
            case 'S': return Bytes(6, &UserRecordView::SetCls, 1);
            case 'K': return YesNoField([&](bool on) { r.Set(StatusFlag::CrashMail, on); });
            case 'V': return YesNoField([&](bool on) { r.Set(StatusFlag::FreeMail, on); });
            case 'Y': return NumberField(Word(), word([&](uint16_t v) { r.SetNetMailCredit(v); }));
            case 'Z': return NumberField(Word(), word([&](uint16_t v) { r.SetNetMailDebit(v); }));
            default: return ClassTimeValue(field - '0');
        }
    }

    TemplateSource& source_;
    UserRecordView record_;
    bool changed_ = false;
};

}  // namespace

uint8_t TextTemplateSource::Next() {
    if (ended_ || at_ >= text_.size()) return kEnd;
    const uint8_t c = text_[at_++];
    if (c == kEnd || c == kCtrlZ) {
        ended_ = true;
        return kEnd;
    }
    return c;
}

TemplateOutcome ReadTemplate(TemplateSource& source, UserRecordView record) { return Reader(source, record).Run(); }

}  // namespace kesto
