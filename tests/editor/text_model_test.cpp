// The text and its display lines: the wrap rule, loading's conversions,
// saving's, and the hard wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_model.h"

namespace kesto {
namespace {

// A zero-filled text buffer for the model to work on. The constructor copies without a length
// check, so the string must fit in kTextSize + 1 bytes, and a text meant for Reflow or SaveText
// has to bring its own \x80 end mark.
struct Text {
    uint8_t bytes[kTextSize + 1] = {};
    explicit Text(std::string_view text) { std::copy(text.begin(), text.end(), bytes); }
};

// The line's bytes by start and length; the \r that ends a line is not part of its length.
std::string Shown(const Text& text, const DisplayLine& line) {
    return std::string(reinterpret_cast<const char*>(text.bytes) + line.start, line.length);
}

// 30 words of 6 characters are 180: lines of 78, 78 and 24, the last one ending at the \r. Entries
// past the returned count carry kEndOfText, up to index 999.
TEST(ReflowTest, WordsWrapBeforeTheLastColumnKeepingTheirBlank) {
    std::string paragraph;
    for (int i = 0; i < 30; ++i) paragraph += "word" + std::to_string(i % 10) + " ";
    Text text(paragraph + "\r\x80");
    LineTable table;
    ASSERT_EQ(Reflow(text.bytes, 80, table), 3);
    // 13 words of 6 characters: 78, the 14th would reach column 79.
    EXPECT_EQ(table[0].length, 78);
    EXPECT_EQ(Shown(text, table[0]).back(), ' ');
    EXPECT_EQ(table[0].flags, 0);
    EXPECT_EQ(table[1].start, 78);
    EXPECT_EQ(table[2].flags, kLineEndsAtBreak);
    EXPECT_EQ(table[3].flags, kEndOfText);
    EXPECT_EQ(table[999].flags, kEndOfText);
}

TEST(ReflowTest, AWordLongerThanTheLineIsSplitAfter78Letters) {
    Text text(std::string(100, 'x') + "\r\x80");
    LineTable table;
    ASSERT_EQ(Reflow(text.bytes, 80, table), 2);
    EXPECT_EQ(table[0].length, 78);
    EXPECT_EQ(table[1].start, 78);
    EXPECT_EQ(table[1].length, 22);
    EXPECT_EQ(table[1].flags, kLineEndsAtBreak);
}

// 78 letters and the blank fill columns 0 to 78, so the line is 79 long, one more than a line of
// letters alone may be, and "next" starts without a leading blank.
TEST(ReflowTest, ABlankInTheLastTextColumnStaysOnTheLine) {
    Text text(std::string(78, 'x') + " next\r\x80");
    LineTable table;
    ASSERT_EQ(Reflow(text.bytes, 80, table), 2);
    EXPECT_EQ(table[0].length, 79);
    EXPECT_EQ(Shown(text, table[1]), "next");
}

// The limit is reported as -1 in place of a count, so callers have to test for it before using the
// table.
TEST(ReflowTest, NineHundredNinetyNineLinesFitAThousandDoNot) {
    std::string lines;
    for (int i = 0; i < 999; ++i) lines += "a\r";
    LineTable table;
    Text fits(lines + "\x80");
    EXPECT_EQ(Reflow(fits.bytes, 80, table), 999);
    Text tooMany(lines + "a\r\x80");
    EXPECT_EQ(Reflow(tooMany.bytes, 80, table), -1);
}

// What LoadText makes of a file and what SaveText writes back.
struct RoundTrip {
    const char* name;
    std::string file;
    std::string text;   // with the end mark
    std::string saved;  // as SaveText writes it back
    bool controlSeen = false;
};

// Feeds the file byte by byte until the loader says Stop, then lets Finish close the text: "one"
// becomes "one\r\x80". Other refusals, such as NulByte or TooLarge, are not noticed here, so the
// cases must not provoke them.
std::string Load(std::string_view file, TextLoader& loader) {
    for (char c : file)
        if (loader.Add(static_cast<uint8_t>(c)) == Feed::Stop) break;
    EXPECT_TRUE(loader.Finish());
    return std::string(reinterpret_cast<char*>(loader.text), loader.length);
}

class CollectingSink : public ByteSink {
public:
    // bufferSize may be at most 64, the size of buffer_. The small default makes a text of some
    // length go out in several writes.
    explicit CollectingSink(size_t bufferSize = 16) : ByteSink({buffer_, bufferSize}) {}
    std::string written;
    // At -1 the countdown moves away from 0 and no write fails; at 2, two writes pass and each
    // later one fails, because the count then stays at 0.
    int failAfter = -1;  // writes allowed before one fails

private:
    bool Write(std::span<const uint8_t> bytes) override {
        if (failAfter == 0) return false;
        --failAfter;
        written.append(bytes.begin(), bytes.end());
        return true;
    }
    uint8_t buffer_[64];
};

TEST(LoadAndSaveTest, ConversionsRoundTrip) {
    // Since 0x80 is the end mark, a 0x80 in the file is held as 0x01 and turned back on saving. A
    // Ctrl-Z is not stored in the text but remembered in endsWithCtrlZ, and the text gets one more
    // \r at that point.
    const RoundTrip cases[] = {
        {"CR LF unchanged", "one\r\ntwo\r\n", "one\rtwo\r\x80", "one\r\ntwo\r\n"},
        {"LF alone dropped: lines joined", "one\ntwo\n", "onetwo\r\x80", "onetwo\r\n"},
        {"lone CR comes back as CR LF", "one\rtwo\r\n", "one\rtwo\r\x80", "one\r\ntwo\r\n"},
        {"Ctrl-Z kept, text after it lost", "one\r\n\x1amore", "one\r\r\x80", "one\r\n\r\n\x1a"},
        {"tab shown as ^^I and saved as a tab", "a\tb\r\n", "a^^Ib\r\x80", "a\tb\r\n", true},
        {"byte 0x80 kept", "a\x80z\r\n", "a\x01z\r\x80", "a\x80z\r\n"},
        {"last line without a line break gets one", "one", "one\r\x80", "one\r\n"},
    };
    for (const RoundTrip& row : cases) {
        SCOPED_TRACE(row.name);
        Text buffer("");
        TextLoader loader{buffer.bytes};
        EXPECT_EQ(Load(row.file, loader), row.text);
        EXPECT_EQ(loader.controlSeen, row.controlSeen);
        CollectingSink sink;
        SaveOptions options{loader.controlSeen, loader.endsWithCtrlZ};
        ASSERT_TRUE(SaveText(buffer.bytes, options, sink));
        EXPECT_EQ(sink.written, row.saved);
    }
}

// The refused zero byte is not stored, and after dropNul the next one is taken but dropped, so
// only the 'a' counts in length.
TEST(LoadAndSaveTest, ZeroBytesWaitForTheCallersAgreement) {
    Text buffer("");
    TextLoader loader{buffer.bytes};
    EXPECT_EQ(loader.Add('a'), Feed::Taken);
    EXPECT_EQ(loader.Add(0), Feed::NulByte);
    loader.dropNul = true;
    EXPECT_EQ(loader.Add(0), Feed::Taken);
    EXPECT_EQ(loader.length, 1u);
}

// The first expected string is given its length, 8, because it holds a zero byte at which a plain
// literal would end.
TEST(LoadAndSaveTest, ControlNotationIsTurnedBackOnlyWithP) {
    const struct {
        const char* name;
        bool controlNotation;
        std::string saved;
    } cases[] = {
        {"with P: ^^M is a carriage return without line feed", true, std::string("a\rb\x01\x00z\r\n", 8)},
        {"without P: the three characters stay", false, "a^^mb^^A^^@z\r\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Text text("a^^mb^^A^^@z\r\x80");
        CollectingSink sink;
        ASSERT_TRUE(SaveText(text.bytes, SaveOptions{row.controlNotation, false}, sink));
        EXPECT_EQ(sink.written, row.saved);
    }
}

// 102 bytes go through a 16-byte buffer, so the save needs more than the two writes allowed.
TEST(LoadAndSaveTest, AFailedWriteIsReported) {
    Text text(std::string(100, 'x') + "\r\x80");
    CollectingSink sink;
    sink.failAfter = 2;
    EXPECT_FALSE(SaveText(text.bytes, SaveOptions{}, sink));
}

TEST(LoadAndSaveTest, AFileOfTheWholeBufferLoadsOneByteMoreDoesNot) {
    std::string line = std::string(62, 'x') + "\r\n";
    std::string file;
    while (file.size() < kTextSize) file += line;
    // Cutting to two bytes below the limit and adding CR LF makes the file exactly kTextSize bytes
    // with a line break at its end. The dropped line feeds leave room for the end mark.
    file.resize(kTextSize - 2);
    file += "\r\n";
    Text buffer("");
    TextLoader fits{buffer.bytes};
    for (char c : file) ASSERT_EQ(fits.Add(static_cast<uint8_t>(c)), Feed::Taken);
    EXPECT_TRUE(fits.Finish());

    // Without line feeds to drop, the text with its end mark cannot hold
    // the whole buffer.
    Text other("");
    TextLoader tooLarge{other.bytes};
    Feed last = Feed::Taken;
    for (size_t i = 0; i < kTextSize && last == Feed::Taken; ++i) last = tooLarge.Add('x');
    EXPECT_EQ(last, Feed::TooLarge);
}

// Reflow gives lines of 71, 21, 78 and 22 characters, the first two counting their closing blank.
// The cut in the run of 100 gets its break before the 78th 'c', hence 77 on one line and 1 + 22 =
// 23 on the next.
TEST(HardWrapTest, WrappedLinesBecomeLines) {
    std::string paragraph = std::string(70, 'a') + " " + std::string(20, 'b') + " " + std::string(100, 'c') + "\r";
    Text text(paragraph + "\x80");
    LineTable table;
    int end = Reflow(text.bytes, 80, table);
    ASSERT_EQ(end, 4);
    HardWrap(text.bytes, table, end);
    CollectingSink sink(64);
    ASSERT_TRUE(SaveText(text.bytes, SaveOptions{}, sink));
    // A closing blank becomes the break; a cut word gets one before its
    // line's last character.
    EXPECT_EQ(sink.written, std::string(70, 'a') + "\r\n" + std::string(20, 'b') + "\r\n" + std::string(77, 'c') +
                                "\r\n" + std::string(23, 'c') + "\r\n");
}

}  // namespace
}  // namespace kesto
