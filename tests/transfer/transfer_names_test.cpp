// The parameter texts the module hands the transfer functions, and the 8.3
// names uploads are stored under.
#include <gtest/gtest.h>

#include "platform/host/file_transfer.h"

namespace kesto::host {
namespace {

TEST(TransferNames, DownloadListBecomesPathsFromTheCurrentFolder) {
    struct Row {
        const char* parameter;
        std::vector<std::string> paths;  // empty: refused
    };
    const Row rows[] = {
        {R"(C:\BBS /NL /I:"A.TXT")", {R"(C:\BBS\A.TXT)"}},
        {R"(C:\ /NL /I:"A.TXT")", {R"(C:\A.TXT)"}},
        {R"(C:\BBS /NL /I:"a.txt,files\b.zip;  \c.txt")", {R"(C:\BBS\a.txt)", R"(C:\BBS\files\b.zip)", R"(C:\c.txt)"}},
        {R"(C:\BBS /NL /I:"D:\X.TXT d:y.txt c:z.txt ..\up.txt")",
         {R"(D:\X.TXT)", R"(d:\y.txt)", R"(C:\BBS\z.txt)", R"(C:\BBS\..\up.txt)"}},
        {R"(C:\BBS /NL /I:" , ")", {}},
        {R"(C:\BBS /NL /I:"A.TXT)", {}},
        {R"(C:\BBS /M)", {}},
        {"", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parameter);
        std::optional<DownloadRequest> request = ParseDownload(row.parameter);
        // The refused rows are a list of separators only, a list without its closing quote, and
        // texts without a list.
        if (row.paths.empty()) {
            EXPECT_FALSE(request);
        } else {
            ASSERT_TRUE(request);
            EXPECT_EQ(request->paths, row.paths);
        }
    }
}

TEST(TransferNames, UploadTakesThePathBeforeItsSwitch) {
    EXPECT_EQ(ParseUpload(R"(C:\BBS\NEW.TXT /F)", UploadKind::OneFile), R"(C:\BBS\NEW.TXT)");
    EXPECT_EQ(ParseUpload(R"(C:\BBS /M)", UploadKind::IntoFolder), R"(C:\BBS)");
    // The switch has to fit the kind: /M does not name a single file, and /F alone has no path
    // before it.
    EXPECT_FALSE(ParseUpload(R"(C:\BBS /M)", UploadKind::OneFile));
    EXPECT_FALSE(ParseUpload("/F", UploadKind::OneFile));
}

TEST(TransferNames, UploadNamesAreValidEightThreeNamesOrNothing) {
    struct Row {
        const char* client;
        std::optional<std::string> stored;
    };
    // The last dot makes the extension and earlier ones go: archive.tar.gz becomes ARCHIVETAR and
    // GZ, cut to ARCHIVET.GZ. Spaces are dropped and bytes such as \xE4 or ESC become _, while a
    // path separator, a drive or a device name such as con refuses the whole name.
    const Row rows[] = {
        {"readme.txt", "README.TXT"},      {"a long name.text", "ALONGNAM.TEX"},
        {"archive.tar.gz", "ARCHIVET.GZ"}, {"no-extension", "NO-EXTEN"},
        {"sp\xE4t.doc", "SP_T.DOC"},       {"sub/file.txt", std::nullopt},
        {"..\\up.txt", std::nullopt},      {"c:file.txt", std::nullopt},
        {"con.txt", std::nullopt},         {"esc\x1B[2J.txt", "ESC__2J.TXT"},
        {".profile", "PROFILE"},           {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.client);
        EXPECT_EQ(UploadName(row.client), row.stored);
    }
}

}  // namespace
}  // namespace kesto::host
