/*
 * Holds a text as one zero-terminated byte buffer and converts it on the way in from a file and
 * out again. A loader takes the file's bytes through Add and closes the text with Finish; Reflow
 * then splits the text into display lines, which LineOfPosition searches and HardWrap turns into
 * real breaks. Changes to the text leave the line table stale until Reflow runs again. SaveText
 * reverses the loader's conversions, the ^^ notation only on request.
 */
#include "editor/text_model.h"

#include <cstring>

#include "platform/memory/ascii.h"

namespace kesto {

int Reflow(const uint8_t* text, uint8_t width, LineTable& table) {
    // A line is too long when it reaches this count: the last column shows
    // the line-break mark.
    const size_t tooLong = width - 1u;
    // At width 80 the limit is 79: a line of 78 characters and its "\r" fits, a 79th character
    // forces a wrap. Without a blank the line is cut to 78; only a blank in the 79th place gives a
    // length of 79.
    size_t pos = 0;
    for (int line = 0; line < kMaxDisplayLines; ++line) {
        const size_t start = pos;
        size_t afterBlank = start;
        for (;;) {
            const uint8_t c = text[pos];
            const auto length = static_cast<uint8_t>(pos - start);
            if (c == 0 || c == kEndMark) {
                table[line] = {static_cast<uint16_t>(start), length, kEndOfText};
                // The unused entries become empty end-of-text lines too, so nothing of an earlier,
                // longer text stays in the table.
                for (int later = line + 1; later < kMaxDisplayLines; ++later)
                    table[later] = {static_cast<uint16_t>(start), 0, kEndOfText};
                return line;
            }
            if (c == kLineBreak) {
                table[line] = {static_cast<uint16_t>(start), length, kLineEndsAtBreak};
                ++pos;
                break;
            }
            ++pos;
            if (c == ' ') afterBlank = pos;
            if (pos - start == tooLong) {
                // Wrap after the last blank, which stays on this line; a
                // line without one is cut before the character that does
                // not fit.
                pos = afterBlank > start ? afterBlank : start + tooLong - 1;
                table[line] = {static_cast<uint16_t>(start), static_cast<uint8_t>(pos - start), 0};
                break;
            }
        }
    }
    return -1;
}

size_t TextEnd(const uint8_t* text) { return std::strlen(reinterpret_cast<const char*>(text)); }

bool ReplaceText(uint8_t* text, size_t at, size_t removeCount, std::span<const uint8_t> bytes, size_t limit) {
    // The end mark counts as text here. at + removeCount must not exceed end, or the unsigned
    // sizes below wrap around.
    const size_t end = TextEnd(text);
    const size_t newEnd = end - removeCount + bytes.size();
    if (bytes.size() > removeCount && newEnd > limit) return false;
    std::memmove(text + at + bytes.size(), text + at + removeCount, end - at - removeCount);
    if (!bytes.empty()) std::memcpy(text + at, bytes.data(), bytes.size());
    // Clearing the vacated tail keeps the first 0 byte at newEnd, which is where TextEnd will
    // look.
    if (newEnd < end) std::memset(text + newEnd, 0, end - newEnd);
    return true;
}

int LineOfPosition(const LineTable& table, int endOfText, size_t position) {
    int low = 0;
    int high = endOfText - 1;
    while (low < high) {
        // Rounding up makes low = mid advance: with low 3 and high 4, mid is 4, where rounding
        // down would give 3 forever.
        const int mid = (low + high + 1) / 2;
        if (table[mid].start <= position)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

Feed TextLoader::Add(uint8_t c) {
    // Room for the longest conversion and the end mark behind it.
    if (length + 4 > kTextSize) return Feed::TooLarge;
    switch (c) {
        case 0x1A:
            endsWithCtrlZ = true;
            // Finish finds this break in place and adds none of its own.
            text[length++] = kLineBreak;
            return Feed::Stop;
        case 0x00: return dropNul ? Feed::Taken : Feed::NulByte;
        // Line feeds are dropped because SaveText writes one after each "\r".
        case 0x0A: return Feed::Taken;
        case kLineBreak: text[length++] = c; return Feed::Taken;
        case kEndMark: text[length++] = kByte80; return Feed::Taken;
        default: break;
    }
    if (c < 0x20) {
        controlSeen = true;
        // Byte 0x09, for example, becomes "^^I" (0x09 + 0x40 = 0x49).
        text[length++] = '^';
        text[length++] = '^';
        text[length++] = static_cast<uint8_t>(c + 0x40);
        return Feed::Taken;
    }
    text[length++] = c;
    return Feed::Taken;
}

bool TextLoader::Finish() {
    const bool needsBreak = length == 0 || text[length - 1] != kLineBreak;
    if (length + (needsBreak ? 1 : 0) + 1 > kTextSize) return false;
    if (needsBreak) text[length++] = kLineBreak;
    text[length++] = kEndMark;
    return true;
}

bool SaveText(const uint8_t* text, SaveOptions options, ByteSink& out) {
    for (size_t i = 0;; ++i) {
        const uint8_t c = text[i];
        if (c == 0 || c == kEndMark) break;
        bool ok = true;
        if (options.controlNotation && c == '^' && text[i + 1] == '^') {
            // The letter may be in either case: "^^i" and "^^I" both give 0x09. In "^^1" the 0x31
            // is out of range, so the carets are written as they stand.
            const uint8_t letter = AsciiUpper(text[i + 2]);
            if (letter >= 0x40 && letter <= 0x5F) {
                if (!out.Put(static_cast<uint8_t>(letter - 0x40))) return false;
                i += 2;
                continue;
            }
        }
        if (c == kLineBreak)
            ok = out.Put(kLineBreak) && out.Put(0x0A);
        else
            ok = out.Put(c == kByte80 ? kEndMark : c);
        if (!ok) return false;
    }
    if (options.endsWithCtrlZ && !out.Put(0x1A)) return false;
    return out.Flush();
}

void HardWrap(uint8_t* text, const LineTable& table, int endOfText) {
    static constexpr uint8_t kBreak[] = {kLineBreak};
    // Counts the breaks inserted so far, since the table's positions are those of the text before
    // the first one. A break that did not fit moves nothing and is not counted.
    size_t shift = 0;
    for (int line = 0; line < endOfText; ++line) {
        const DisplayLine& entry = table[line];
        if ((entry.flags & kLineEndsAtBreak) != 0 || entry.length == 0) continue;
        const size_t last = entry.start + shift + entry.length - 1;
        if (text[last] == kEndMark) continue;
        if (text[last] == ' ')
            text[last] = kLineBreak;
        else if (InsertText(text, last, kBreak))
            ++shift;
    }
}

}  // namespace kesto
