// How host names show as DOS names: upper-cased 8.3 names, generated
// aliases, hidden names, and aliases that stay put.
#include <algorithm>
#include <map>
#include <set>

#include "dos/dos_fixture.h"

namespace kesto::dos::testing {
namespace {

namespace fs = std::filesystem;

// Reads the root back through DOS calls alone and pairs each name found with the content that name
// opens, so an alias leading to the wrong host file shows as wrong content.
class Aliases : public DosFixture {
protected:
    // DOS name -> content, for every file in the root.
    std::map<std::string, std::string> Listing() {
        std::map<std::string, std::string> listing;
        // Attribute 0x06 adds hidden and system files to the search. Directories would need 0x10
        // and stay out, as they could not be opened and read below.
        for (const std::string& name : Names("C:\\*.*", 0x06)) {
            // The map would silently swallow a second entry of the same name, so duplicates are
            // checked before the content is stored.
            EXPECT_EQ(listing.count(name), 0u) << name << " listed twice";
            uint16_t handle = Open("C:\\" + name);
            listing[name] = ReadAll(handle);
            Close(handle);
        }
        return listing;
    }
};

// Long or unsuitable names keep up to six characters before the tilde. In "archive.tar.gz" the
// last period starts the extension, which gives ARCHIV~1.GZ. In "a+b=c.txt" both signs turn into
// underscores, which gives A_B_C~1.TXT.
TEST_F(Aliases, HostNamesBecomeDosNames) {
    struct Row {
        const char* name;
        // Also written as the file's content, so the listing proves which host file the DOS name
        // reached.
        std::string host;
        std::string dos;
    } rows[] = {
        {"lower-case 8.3 name", "notes.txt", "NOTES.TXT"},
        {"mixed case without extension", "Makefile", "MAKEFILE"},
        {"long name", "LongFileName.text", "LONGFI~1.TEX"},
        {"several periods", "archive.tar.gz", "ARCHIV~1.GZ"},
        {"spaces", "my file.doc", "MYFILE~1.DOC"},
        {"characters DOS does not take", "a+b=c.txt", "A_B_C~1.TXT"},
        {"a name DOS keeps for a device", "con.txt", "CON~1.TXT"},
        {"a device name alone", "aux", "AUX~1"},
        {"a device name of four letters", "Lpt1.log", "LPT1~1.LOG"},
        {"a name like a device's that is none", "com5.txt", "COM5.TXT"},
        {"an upper-case name with an extension", "F000.TXT", "F000.TXT"},
        {"a dot-file", ".profile", "PROFIL~1"},
        {"bytes above 127", "caf\xc3\xa9.txt", "CAF__~1.TXT"},
        {"a trailing period", "notes.", "NOTES~1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs an empty root and then a new Dos from Start(). Otherwise files and
        // aliases of the row before could change the number after the tilde.
        fs::remove_all(root_);
        fs::create_directory(root_);
        WriteHost(row.host, row.host);
        Start();
        EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{row.dos, row.host}}));
    }
}

// The one ordinary file shows that the odd names are left out one by one and do not spoil the
// listing as a whole.
TEST_F(Aliases, NamesDosMustNotSeeAreHidden) {
    WriteHost("back\\slash.txt", "b");
    WriteHost("control\x01.txt", "c");
    WriteHost("escape\x1b[2J", "e");
    WriteHost("...", "d");
    WriteHost("   ", "s");
    WriteHost("VISIBLE.TXT", "v");
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"VISIBLE.TXT", "v"}}));
}

// Both files exist before the first listing. The one whose host name already is the DOS name keeps
// it, although it was written second.
TEST_F(Aliases, TwinsDifferingInCaseGetDistinctNames) {
    WriteHost("readme.txt", "lower");
    WriteHost("README.TXT", "upper");
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"README.TXT", "upper"}, {"README~1.TXT", "lower"}}));
}

TEST_F(Aliases, LongNamesSharingAPrefixAndALiteralAlias) {
    for (int i = 1; i <= 6; ++i) WriteHost("longname" + std::to_string(i) + ".txt", "long" + std::to_string(i));
    WriteHost("LONGNA~1.TXT", "literal");
    std::map<std::string, std::string> expected{{"LONGNA~1.TXT", "literal"}};
    for (int i = 1; i <= 6; ++i) {
        // The literal file holds number 1, so the generated numbers are shifted by one:
        // longname1.txt becomes LONGNA~2.TXT and longname6.txt becomes LONGNA~7.TXT.
        expected["LONGNA~" + std::to_string(i + 1) + ".TXT"] = "long" + std::to_string(i);
    }
    EXPECT_EQ(Listing(), expected);
}

TEST_F(Aliases, AliasesStayAcrossListingsDeletionsAndRenames) {
    for (int i = 1; i <= 6; ++i) WriteHost("longname" + std::to_string(i) + ".txt", "long" + std::to_string(i));
    std::map<std::string, std::string> before = Listing();
    EXPECT_EQ(Listing(), before);

    EXPECT_EQ(ErrorOf(Call(0x41, "C:\\LONGNA~2.TXT")), 0);
    // Looks at the host directly, to prove that the alias deleted the file it stood for and not a
    // neighbour.
    EXPECT_FALSE(fs::exists(root_ / "longname2.txt"));
    before.erase("LONGNA~2.TXT");
    EXPECT_EQ(Listing(), before);

    EXPECT_EQ(Rename("C:\\LONGNA~3.TXT", "C:\\SHORT.TXT"), 0);
    EXPECT_EQ(ReadHost("SHORT.TXT"), "long3");
    before.erase("LONGNA~3.TXT");
    before["SHORT.TXT"] = "long3";
    EXPECT_EQ(Listing(), before);

    // A new long name does not get the number of a file that went away;
    // the same host name coming back gets its own alias back.
    WriteHost("longname7.txt", "long7");
    // Numbers 2 and 3 are unused at this point, yet longname7.txt must get 7. Both files are
    // written before the next listing, so the returning name and the new one compete for number 2.
    WriteHost("longname2.txt", "again2");
    before["LONGNA~7.TXT"] = "long7";
    before["LONGNA~2.TXT"] = "again2";
    EXPECT_EQ(Listing(), before);
}

TEST_F(Aliases, AnUpperCaseTwinAppearingLaterDoesNotTakeAName) {
    WriteHost("notes.txt", "first");
    // This listing has to come between the two writes: it gives NOTES.TXT to the lower-case file.
    // With both present from the start, the upper-case file would win the name.
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"NOTES.TXT", "first"}}));
    WriteHost("NOTES.TXT", "second");
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"NOTES.TXT", "first"}, {"NOTES~1.TXT", "second"}}));
}

TEST_F(Aliases, DosCreatesFilesUnderTheirDosNames) {
    WriteHost("longname1.txt", "long");
    // The result is not needed; the call makes DOS read the folder and hand out the alias before
    // Create uses it.
    Listing();
    uint16_t handle = Create("C:\\LONGNA~1.TXT");  // the alias: the long-named file is truncated
    Write(handle, "rewritten");
    Close(handle);
    EXPECT_EQ(ReadHost("longname1.txt"), "rewritten");
    // No file holds this alias yet, so the name is taken as a plain 8.3 name and the host file
    // gets it in upper case.
    handle = Create("C:\\longna~2.txt");
    Close(handle);
    EXPECT_TRUE(fs::exists(root_ / "LONGNA~2.TXT"));
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"LONGNA~1.TXT", "rewritten"}, {"LONGNA~2.TXT", ""}}));
}

TEST_F(Aliases, ChangesMadeOnTheHostAreSeen) {
    WriteHost("first long name.txt", "1");
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"FIRSTL~1.TXT", "1"}}));
    fs::remove(root_ / "first long name.txt");
    WriteHost("second.txt", "2");
    // Opened before any new listing, so the open itself has to notice that the file is gone. Error
    // 2 is "file not found".
    EXPECT_EQ(ErrorOfOpen("C:\\FIRSTL~1.TXT"), 2);
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"SECOND.TXT", "2"}}));
}

TEST_F(Aliases, ManyDeletionsLeaveTheOthersReachable) {
    for (int i = 0; i < 300; ++i) WriteHost("a long name " + std::to_string(i) + ".txt", std::to_string(i));
    std::map<std::string, std::string> before = Listing();
    ASSERT_EQ(before.size(), 300u);
    int deleted = 0;
    for (auto it = before.begin(); it != before.end();) {
        // The counter advances for every entry visited, kept or not. Entries 0, 1 and 2 go, entry
        // 3 stays, and so on: 225 of the 300 are deleted and 75 remain.
        if (deleted++ % 4 != 3) {
            EXPECT_EQ(ErrorOf(Call(0x41, "C:\\" + it->first)), 0) << it->first;
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = before.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(Listing(), before);
}

TEST_F(Aliases, DirectoriesGetAliasesToo) {
    WriteHost("Program Files/app.exe", "app");
    // Attribute 0x10 adds directories to the search; Listing() leaves them out.
    EXPECT_EQ(Names("C:\\*.*", 0x10), (std::vector<std::string>{"PROGRA~1"}));
    uint16_t handle = Open("C:\\PROGRA~1\\APP.EXE");
    EXPECT_EQ(ReadAll(handle), "app");
    Close(handle);
}

}  // namespace
}  // namespace kesto::dos::testing
