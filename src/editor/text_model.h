// The editor's text and its display lines. The text is a byte buffer: the
// characters, "\r" ending each line, the end mark 0x80, then zeros. The
// display-line table splits it into screen lines by the wrap rule. Every
// routine here is pure: tests call them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kesto {

inline constexpr size_t kTextSize = 32768;
// Insertions stop this far before the end of the buffer.
inline constexpr size_t kTextLimit = kTextSize - 132;
inline constexpr int kMaxDisplayLines = 1000;
inline constexpr uint8_t kEndMark = 0x80;
inline constexpr uint8_t kLineBreak = 0x0D;
// A byte 0x80 of the file cannot stand in the text as itself (it is the end
// mark), so the text holds this byte instead: control characters never stand
// in the text as themselves, so it cannot mean anything else.
inline constexpr uint8_t kByte80 = 0x01;
// How the screen shows it.
inline constexpr uint8_t kByte80Shown = 0xFE;

inline constexpr uint8_t kLineEndsAtBreak = 0x40;
inline constexpr uint8_t kEndOfText = 0x80;

struct DisplayLine {
    uint16_t start;  // position of the line's first character in the text
    uint8_t length;  // characters shown (a closing "\r" not counted)
    uint8_t flags;   // kLineEndsAtBreak, kEndOfText
};

using LineTable = DisplayLine[kMaxDisplayLines];

// Rebuilds the table for a screen of the given width (at least 20). Returns
// the index of the end-of-text line, or nothing when the text needs more
// than kMaxDisplayLines display lines.
int Reflow(const uint8_t* text, uint8_t width, LineTable& table);

// The position of the first 0 byte: where the text with its end mark ends.
size_t TextEnd(const uint8_t* text);

// Replaces removeCount bytes at position at by bytes, moving the text behind
// them. False, with nothing changed, when the text would grow beyond limit
// (a text that shrinks or keeps its length is always changed).
bool ReplaceText(uint8_t* text, size_t at, size_t removeCount, std::span<const uint8_t> bytes,
                 size_t limit = kTextLimit);
inline bool InsertText(uint8_t* text, size_t at, std::span<const uint8_t> bytes) {
    return ReplaceText(text, at, 0, bytes);
}

// The display line holding a text position, among lines before the
// end-of-text line: the last one starting at or before it.
int LineOfPosition(const LineTable& table, int endOfText, size_t position);

// Loading: each file byte in turn, with the conversions of the editor.
enum class Feed : uint8_t { Taken, Stop, NulByte, TooLarge };

struct TextLoader {
    uint8_t* text;  // kTextSize bytes, zeroed
    size_t length = 0;
    bool dropNul = false;      // the caller agreed to drop 0 bytes
    bool controlSeen = false;  // a control character was turned into ^^x
    bool endsWithCtrlZ = false;

    // Appends one byte of the file. NulByte: a 0 byte while dropNul is not
    // set (nothing appended; ask, then set dropNul and feed it again).
    Feed Add(uint8_t c);
    // Ends the text with a line break (the last line of a file without one
    // must be a line of its own) and the end mark. False when it does not fit.
    bool Finish();
};

// Saving: the file's bytes for the text, handed to out in pieces.
struct SaveOptions {
    bool controlNotation = false;  // "^^" and c become the byte c - 0x40
    bool endsWithCtrlZ = false;
};

class ByteSink {
public:
    ByteSink(std::span<uint8_t> buffer) : buffer_(buffer) {}
    virtual ~ByteSink() = default;
    // False when the bytes could not be written; the sink stays failed.
    bool Put(uint8_t c) {
        if (used_ == buffer_.size() && !Flush()) return false;
        buffer_[used_++] = c;
        return true;
    }
    bool Flush() {
        if (failed_) return false;
        if (used_ != 0 && !Write(buffer_.first(used_))) failed_ = true;
        used_ = 0;
        return !failed_;
    }

protected:
    virtual bool Write(std::span<const uint8_t> bytes) = 0;

private:
    std::span<uint8_t> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};

// Writes the text up to its end mark (or first 0 byte) as the file holds
// it, with "\r" as CR LF, then flushes. False when a write failed.
bool SaveText(const uint8_t* text, SaveOptions options, ByteSink& out);

// Turns every place where the display wrapped a line into a line break:
// a closing blank becomes "\r", otherwise "\r" goes before the line's last
// character. A break that would not fit is left out.
void HardWrap(uint8_t* text, const LineTable& table, int endOfText);

}  // namespace kesto
