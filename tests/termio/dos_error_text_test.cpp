/*
 * Checks the text made for a DOS error code and how it appears on a caller's screen. The table
 * test calls the text builder directly through a helper that also verifies the returned length and
 * the closing 0. The other tests go through a TestSession: keys are queued on its fake host first,
 * then the error is shown, and the recorded output or the count of unread bytes is compared.
 */
#include <string>

#include <gtest/gtest.h>

#include "support/test_session.h"
#include "termio/dos_error_text.h"

namespace kesto::testing {
namespace {

std::string TextOf(uint8_t code, const char* name) {
    uint8_t out[kDosErrorTextSize];
    size_t n = DosErrorText(code, reinterpret_cast<const uint8_t*>(name), out);
    // The returned count leaves out the terminating 0, so it has to stay below the buffer size for
    // that 0 to fit.
    EXPECT_LT(n, sizeof out);
    EXPECT_EQ(out[n], 0);
    return std::string(reinterpret_cast<const char*>(out), n);
}

TEST(DosErrorText, FillsNameAndCodeFields) {
    struct Row {
        const char* name;
        uint8_t code;
        const char* fileName;
        const char* expected;
    };
    // The name field is 12 characters and one more blank: READ.ME has 7, so 5 blanks of padding
    // and the closing one follow. A text without a name field, such as code 5, ignores the name
    // passed in. Codes without a text print at least two digits, so 0 gives 00.
    const Row cases[] = {
        {"short name is blank-padded", 2, "READ.ME", "File Not Found - READ.ME      "},
        {"long name shows 12 characters", 2, "C:\\BBS\\FILES\\READ.ME", "File Not Found - C:\\BBS\\FILES "},
        {"exactly 12", 2, "ABCDEFGH.IJK", "File Not Found - ABCDEFGH.IJK "},
        {"no name", 2, nullptr, "File Not Found -              "},
        {"name ends at 0x80 too", 2,
         "AB\x80"
         "CD",
         "File Not Found - AB           "},
        {"access denied", 5, "READ.ME", "Access Denied"},
        {"first code", 1, nullptr, "Invalid Function Number"},
        {"invalid drive", 15, nullptr, "Invalid Drive Was Specified"},
        {"last DOS code", 36, nullptr, "Sharing Buffer Overflow"},
        {"disk full", kDiskFullCode, nullptr, "Write Error - Disk Full?"},
        {"code 0", 0, nullptr, "I/O Error Code 00"},
        {"first code without text", 38, nullptr, "I/O Error Code 38"},
        {"two digits", 80, nullptr, "I/O Error Code 80"},
        {"three digits", 255, nullptr, "I/O Error Code 255"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TextOf(row.code, row.fileName), row.expected);
    }
}

TEST(ShowDosError, FramesTheTextAsPrompts) {
    TestSession t;
    ShowDosError(t.session(), 2, reinterpret_cast<const uint8_t*>("READ.ME"));
    std::string shown;
    for (const Piece& p : t.host().Pieces()) {
        EXPECT_EQ(p.terminator, 0x80) << "every piece leaves the cursor after it: " << p.text;
        shown += p.text;
    }
    EXPECT_EQ(shown, "\r\r*** File Not Found - READ.ME      \r\r- Press Any Key -");
}

TEST(ShowDosError, AndWaitTakesExactlyOneKey) {
    TestSession t;
    // Five bytes are queued. The x leaves 4, the three bytes of ESC [ A leave 1, and the y answers
    // the third call.
    t.host().Type("x\x1b[Ay");
    ShowDosErrorAndWait(t.session(), DosError::DiskFull, nullptr);
    EXPECT_EQ(t.host().KeysLeft(), 4u);
    ShowDosErrorAndWait(t.session(), DosError::DiskFull, nullptr);
    EXPECT_EQ(t.host().KeysLeft(), 1u) << "an arrow key's sequence is one key";
    t.host().ClearOutput();
    ShowDosErrorAndWait(t.session(), DosError::DiskFull, nullptr);
    EXPECT_EQ(t.host().Output(), "\r\r*** Write Error - Disk Full?\r\r- Press Any Key -");
}

TEST(ShowDosError, TwoLinesKeepTheirOwnNames) {
    TestSession first(host::HostSettings{}, 1);
    TestSession second(host::HostSettings{}, 2);
    ShowDosError(first.session(), 2, reinterpret_cast<const uint8_t*>("ONE.TXT"));
    ShowDosError(second.session(), 2, reinterpret_cast<const uint8_t*>("TWO.TXT"));
    // Code 99 has no text of its own, so the numbered fallback must show on the first line even
    // after the second line's call came between.
    ShowDosError(first.session(), 99, nullptr);
    EXPECT_NE(first.host().Output().find("ONE.TXT"), std::string::npos);
    EXPECT_NE(first.host().Output().find("Code 99"), std::string::npos);
    EXPECT_NE(second.host().Output().find("TWO.TXT"), std::string::npos);
}

}  // namespace
}  // namespace kesto::testing
