// EDIT from the shell: its checks and messages, loading, saving and
// discarding, a new file, the file of another line.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "editor/editor_fixture.h"
#include "module/line_state.h"
#include "module/tool_dispatch.h"

namespace kesto::testing {
namespace {

using EditFileTest = EditorFixture;

TEST_F(EditFileTest, RefusalsShowTheirMessages) {
    WriteC("T.TXT", "x\r\n");
    // A device name counts with an extension too, as in DOS, so LPT1.TXT is refused. The wildcard
    // is refused although T.TXT would match it.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"", "Missing parameter(s)\r"},
        {"PRN", "Devices cannot be edited!\r"},
        {"LPT1.TXT", "Devices cannot be edited!\r"},
        {"*.TXT", "Invalid parameter\r\r"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.arguments);
        // The output is compared as a whole, so what the row before left must be cleared first.
        Forget();
        Edit(row.arguments);
        EXPECT_EQ(Ts().host().Output(), row.message);
    }
}

TEST_F(EditFileTest, OutsideTheHomeDirectoryIsDeniedBelowLevel15) {
    MakeDirC("HOME");
    WriteC("T.TXT", "x\r\n");
    // Enters the shell again with C:\HOME as the home directory, in place of the start made in
    // SetUp. The tools are then set once more, in the same order as there.
    Enter("C:\\HOME/R/E");
    State().shell.tools = &BuiltInTools();
    Edit("C:\\T.TXT");
    EXPECT_EQ(Ts().host().Output(), "Access Denied!\r\r");
}

TEST_F(EditFileTest, AnUnchangedFileIsSavedByteForByte) {
    const std::string file = "first line\r\nsecond\r\n\r\nlast\r\n";
    WriteC("T.TXT", file);
    // The keys are queued before Edit, because Edit does not return until the editor has ended.
    // Esc asks whether to save and Y says yes.
    Keys({key::kEsc, "Y"});
    Edit("T.TXT");
    EXPECT_EQ(ReadC("T.TXT"), file);
    // An empty name marks that this line edits nothing; while it is set, other lines find the file
    // in use.
    EXPECT_EQ(Ts().state().editor.editFileName[0], 0);
    // Back at the shell: the host's clear text and the banner.
    EXPECT_NE(Ts().host().Output().find("DOS"), std::string::npos);
}

TEST_F(EditFileTest, AMissingFileIsCreatedAndDiscardedOrSaved) {
    Keys({key::kEsc, "N"});
    Edit("NEW.TXT");
    // Opening a missing file must not leave an empty one behind when the text is discarded.
    EXPECT_FALSE(ExistsC("NEW.TXT"));

    Typing("typed");
    Keys({key::kEsc, "Y"});
    Edit("NEW.TXT");
    // The single line gets its line end on saving, although Enter was not pressed.
    EXPECT_EQ(ReadC("NEW.TXT"), "typed\r\n");
}

TEST_F(EditFileTest, SwitchesFollowTheName) {
    // /P: typed ^^M is saved as a carriage return.
    WriteC("T.TXT", "ab\r\n");
    // Moves between a and b, so the carriage return lands inside the line, where it must not be
    // taken for a line end.
    Keys({key::kRight});
    Typing("^^M");
    Keys({key::kEsc, "Y"});
    Edit("T.TXT /P");
    EXPECT_EQ(ReadC("T.TXT"), "a\rb\r\n");
}

// Here no /P is given: the tab in the file is enough to turn the notation on. ^^Z gives 0x1A, the
// control code of Z. The next test is the counterpart, a file without control characters, where
// the notation stays as typed.
TEST_F(EditFileTest, AFileWithATabKeepsItAndTypedNotationBecomesControlCharacters) {
    WriteC("T.TXT", "a\tb\r\n");
    Keys({key::kEnd});
    Typing("^^Z");
    Keys({key::kEsc, "Y"});
    Edit("T.TXT");
    EXPECT_EQ(ReadC("T.TXT"), "a\tb\x1a\r\n");
}

TEST_F(EditFileTest, WithoutPTypedNotationStaysText) {
    WriteC("T.TXT", "ab\r\n");
    Keys({key::kEnd});
    Typing("^^I");
    Keys({key::kEsc, "Y"});
    Edit("T.TXT");
    EXPECT_EQ(ReadC("T.TXT"), "ab^^I\r\n");
}

TEST_F(EditFileTest, SizeLimit) {
    std::string fits;
    while (fits.size() < 32768) fits += std::string(62, 'x') + "\r\n";
    // Cuts to two bytes below the limit so that the line end makes the file exactly 32768 bytes.
    // BIG.TXT is one byte longer and must be refused.
    fits.resize(32766);
    fits += "\r\n";
    WriteC("FITS.TXT", fits);
    WriteC("BIG.TXT", fits + "x");
    Keys({key::kEsc, "Y"});
    Edit("FITS.TXT");
    EXPECT_EQ(ReadC("FITS.TXT"), fits);

    Forget();
    Edit("BIG.TXT");
    EXPECT_EQ(Ts().host().Output(), "File is too large to edit\r");
}

TEST_F(EditFileTest, AThousandLinesAreTooManyForTheScreen) {
    std::string lines;
    // 999 lines are accepted and the thousandth is one too many. At 3 bytes a line the file stays
    // near 3 KB, so the size limit plays no part.
    for (int i = 0; i < 999; ++i) lines += "a\r\n";
    WriteC("FITS.TXT", lines);
    WriteC("BIG.TXT", lines + "a\r\n");
    Keys({key::kEsc, "N"});
    Edit("FITS.TXT");
    EXPECT_EQ(Ts().host().Output().find("too large"), std::string::npos);

    Forget();
    Edit("BIG.TXT");
    // The form feed shows that this refusal comes after the screen was cleared, unlike the one for
    // size, which is all that is sent.
    EXPECT_NE(Sent().find("\fFile is too large to edit"), std::string::npos);
    EXPECT_EQ(ReadC("BIG.TXT"), lines + "a\r\n");
}

TEST_F(EditFileTest, ZeroBytesAreDroppedOnlyWhenTheCallerAgrees) {
    // The length is needed, as the string would otherwise end at the zero byte.
    const std::string file("a\0b\r\n", 5);
    WriteC("T.TXT", file);
    // x is no answer, so the question goes on waiting; n is then echoed as N and the file is left
    // as it was.
    Keys({"x", "n"});
    Edit("T.TXT");
    EXPECT_NE(Ts().host().Output().find("Remove NULL bytes from file and proceed with edit (Y/N)? N"),
              std::string::npos);
    EXPECT_EQ(ReadC("T.TXT"), file);

    Keys({"y", key::kEsc, "Y"});
    Edit("T.TXT");
    EXPECT_EQ(ReadC("T.TXT"), "ab\r\n");
}

TEST_F(EditFileTest, AFileAnotherLineEditsIsInUse) {
    WriteC("T.TXT", "x\r\n");
    std::vector<uint8_t> other(header::kUdataSize);
    LineState& otherState = *reinterpret_cast<LineState*>(other.data());
    const char name[] = "C:\\T.TXT";
    // std::end of the array includes the closing zero, so the name is copied complete.
    std::copy(std::begin(name), std::end(name), otherState.editor.editFileName);
    Ts().host().otherLineData = [&](uint8_t line) { return line == 2 ? other.data() : nullptr; };
    S().shared.inModuleFlags[2] = 1;

    // Lower case and no drive: the name has to be completed before it is compared with the other
    // line's.
    Edit("t.txt");
    EXPECT_EQ(Ts().host().Output(), "File in use by another!\r");

    // Once that line has left the file, it can be edited here.
    otherState.editor.editFileName[0] = 0;
    Forget();
    Keys({key::kEsc, "N"});
    Edit("T.TXT");
    EXPECT_EQ(Ts().host().Output().find("in use"), std::string::npos);
}

TEST_F(EditFileTest, AFailedSaveLeavesTheOldFile) {
    WriteC("T.TXT", "old\r\n");
    Typing("new ");
    Keys({key::kEsc, "Y", " "});  // the last closes the error report
    // A full disk: DOS writes only half of what it is asked to.
    Ts().host().dos = [this](DosRegisters& r) {
        // AH must be read before the call, which returns its result in AX.
        const bool write = r.Ah() == 0x40;
        Dos().Call(1, r);
        // Halving the count makes a complete write look like a short one without the carry flag,
        // which is how DOS reports a full disk.
        if (write && !r.carry) r.ax = static_cast<uint16_t>(r.ax / 2);
    };
    Edit("T.TXT");
    EXPECT_EQ(ReadC("T.TXT"), "old\r\n");
    EXPECT_NE(Ts().host().Output().find("***"), std::string::npos);
    EXPECT_EQ(Ts().host().Output().find("DOS"), std::string::npos) << "the error stays on the screen";
    // T.TXT must be the one entry left, so whatever the failed save had written is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostC()), {}), 1) << "no temporary left behind";
}

TEST_F(EditFileTest, ADosErrorReportWaitsForAKeyBeforeTheShellGoesOn) {
    Keys({"Z"});
    Edit("NODIR\\X.TXT");
    // Equality shows that nothing follows the prompt: the shell does not draw over the report.
    EXPECT_EQ(Ts().host().Output(), "\r\r*** Path Not Found\r\r- Press Any Key -");
    EXPECT_EQ(Ts().host().KeysLeft(), 0u) << "the key that closes the report";
}

TEST_F(EditFileTest, StartedFromOptDataTheSwitchesApplyAndNoShellFollows) {
    WriteC("T.TXT", std::string(100, 'x') + "\r\n");
    Keys({key::kEsc, "Y"});
    const std::string shown = Invoke("C:\\T.TXT/E/W", "");
    // /W: the wrapped line is saved as two.
    EXPECT_EQ(ReadC("T.TXT"), std::string(77, 'x') + "\r\n" + std::string(23, 'x') + "\r\n");
    EXPECT_EQ(shown.find("VORN Online"), std::string::npos);
}

TEST_F(EditFileTest, WithoutAnsiTheEditorDoesNotStart) {
    WriteC("T.TXT", "x\r\n");
    // Takes away the ANSI bit that the fixture's constructor had set.
    Ts().SetCallerByte(caller::kTerminalFlags, 0);
    S().shared.layout.layoutVariant = 1;
    Edit("T.TXT");
    EXPECT_EQ(Ts().host().Output(), "Sorry, ANSI terminal emulation is required for the editor!\r");
}

}  // namespace
}  // namespace kesto::testing
