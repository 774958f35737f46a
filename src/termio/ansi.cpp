/*
 * Turns a cursor position or a colour attribute into an ANSI escape sequence. MoveCursor and
 * SetColour each fill a buffer of the session, close it with kPromptEnd and pass it to the host,
 * while CursorSequence only writes the bytes for its caller to send. SetColour works from the
 * difference between the wanted attribute and referenceAttribute, which it reads but does not
 * change.
 */
#include "termio/ansi.h"
#include "termio/io_session.h"

#include "frame/session.h"

namespace kesto {

namespace {

constexpr uint8_t kEsc = 0x1B;
// Ends a text as a prompt; one ended by 0 would be shown as a line. It shares its value with
// kBlink but has nothing to do with it.
constexpr uint8_t kPromptEnd = 0x80;
constexpr uint8_t kBold = 0x08;
constexpr uint8_t kBlink = 0x80;
constexpr uint8_t kColours = 0x77;
constexpr uint8_t kWhiteOnBlack = 0x07;
constexpr uint8_t kBlackOnWhite = 0x70;

// Decimal without leading zeros; from 100 on, three digits.
size_t WriteNumber(uint8_t* at, unsigned value) {
    size_t n = 0;
    if (value >= 100) at[n++] = static_cast<uint8_t>('0' + value / 100);
    // Tests the whole value, so 105 keeps its middle 0.
    if (value >= 10) at[n++] = static_cast<uint8_t>('0' + value / 10 % 10);
    at[n++] = static_cast<uint8_t>('0' + value % 10);
    return n;
}

// Collects the SGR elements, ";" between them.
class ElementList {
public:
    explicit ElementList(uint8_t* body) : body_(body) {}
    void Add(uint8_t first, int second = -1) {
        if (length_ != 0) body_[length_++] = ';';
        body_[length_++] = first;
        // -1 means no second digit, since 0 is a colour number of its own.
        if (second >= 0) body_[length_++] = static_cast<uint8_t>('0' + second);
    }
    size_t Length() const { return length_; }

private:
    uint8_t* body_;
    size_t length_ = 0;
};

}  // namespace

size_t CursorSequence(uint8_t* out, uint8_t row, uint8_t column) {
    size_t n = 0;
    out[n++] = kEsc;
    out[n++] = '[';
    n += WriteNumber(out + n, row + 1u);
    out[n++] = ';';
    n += WriteNumber(out + n, column + 1u);
    out[n++] = 'H';
    return n;
}

void MoveCursor(IoSession& s, uint8_t row, uint8_t column) {
    uint8_t* buffer = s.output.cursorBuffer;
    buffer[CursorSequence(buffer, row, column)] = kPromptEnd;
    s.host.PrintText(buffer);
}

void SetColour(IoSession& s, uint8_t attribute) {
    const uint8_t reference = s.input.referenceAttribute;
    if (attribute == reference) return;

    uint8_t* buffer = s.output.colourBuffer;
    buffer[0] = kEsc;
    buffer[1] = '[';
    ElementList list(buffer + 2);
    uint8_t state = reference;

    uint8_t colours = attribute & kColours;
    // No element used here switches bold or blink off by itself, so dropping either one needs the
    // reset.
    bool reset = ((reference & kBlink) && !(attribute & kBlink)) || ((reference & kBold) && !(attribute & kBold)) ||
                 (colours == kWhiteOnBlack && (reference & kColours) != kWhiteOnBlack);
    if (reset) {
        list.Add('0');
        // The reset also drops what should stay, so the rest is compared with the plain state:
        // going from 0x9E to 0x1E sends ESC [ 0;1;36;41 m.
        state = kPlainAttribute;
    }
    if ((attribute & kBold) && !(state & kBold)) list.Add('1');
    if (colours != (state & kColours)) {
        if (colours == kBlackOnWhite) {
            list.Add('7');
        } else if (colours != kWhiteOnBlack) {
            int foreground = attribute & 0x07;
            int background = (attribute >> 4) & 0x07;
            if (foreground != (state & 0x07)) list.Add('3', foreground);
            if (background != ((state >> 4) & 0x07)) list.Add('4', background);
        }
    }
    if ((attribute & kBlink) && !(state & kBlink)) list.Add('5');
    if (list.Length() == 0) return;

    size_t end = 2 + list.Length();
    buffer[end++] = 'm';
    buffer[end] = kPromptEnd;
    s.host.PrintText(buffer);
}

}  // namespace kesto
