// ZMODEM downloads and uploads end to end: the real host serving a telnet
// line, and lrzsz's sz or rz on the caller's side of the connection.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "transfer/served_host.h"
#include "transfer/telnet_caller.h"

namespace kesto::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Expect stops at these prompts, and neither matches in place of the other: in the first, the
// space and > follow BBS directly.
constexpr char kShellPrompt[] = "C:\\BBS >";
constexpr char kFilesPrompt[] = "C:\\BBS\\FILES >";

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Bytes that telnet and line ends would change: IAC alone and doubled,
// CR NUL, CR LF, a bare CR, then every byte value and some noise.
std::string Awkward(size_t noiseBytes, unsigned seed) {
    // Lengths are given because a literal with \0 inside would otherwise end there. The start is
    // 11 bytes and the run below 256, so the result is noiseBytes + 267 long; the upload tests
    // count on that.
    std::string bytes = std::string("\xFF", 1) + std::string("\xFF\xFF", 2) + std::string("\r\0", 2) + "\r\n\r" +
                        std::string("\xFF\xFB\x00", 3);
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    std::mt19937 random(seed);
    for (size_t i = 0; i < noiseBytes; ++i) bytes += static_cast<char>(random() & 0xFF);
    return bytes;
}

// Files left where DOS keeps its temporaries or the host its transfers.
std::vector<std::string> Leftovers(const ServedHost& host) {
    std::vector<std::string> found;
    // Temporaries on the drive are known by their prefix, while the host's own folder must be
    // empty, so whatever lies there counts.
    for (const auto& entry : fs::recursive_directory_iterator(host.Drive()))
        if (entry.path().filename().string().starts_with(".kesto-tmp-")) found.push_back(entry.path().string());
    for (const auto& entry : fs::directory_iterator(host.HostTemp())) found.push_back(entry.path().string());
    return found;
}

// A caller at the sysop's shell in C:\BBS (S), or in the confined file area (F).
std::unique_ptr<TelnetCaller> Call(const ServedHost& host, char menuKey = 'S') {
    auto caller = std::make_unique<TelnetCaller>(host.Port());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_TRUE(caller->LogOn("SYSOP", kSysopPassword));
    caller->Send(std::string(1, menuKey));
    if (menuKey == 'S') {
        EXPECT_TRUE(caller->Expect("System password: "));
        caller->Send(std::string(kSystemPassword) + "\r");
    }
    EXPECT_TRUE(caller->Expect(menuKey == 'S' ? kShellPrompt : kFilesPrompt));
    return caller;
}

// gtest builds a new fixture for each test, so each one starts with its own host, drive and log.
class TransferTest : public ::testing::Test {
protected:
    // Qualified, because this member hides the free Call. testing here is kesto::testing; gtest's
    // namespace is written ::testing.
    std::unique_ptr<TelnetCaller> Call(char menuKey = 'S') { return testing::Call(host, menuKey); }

    fs::path Bbs() const { return host.Drive() / "BBS"; }
    fs::path Mine(const std::string& name) const { return host.CallerFolder() / name; }

    ServedHost host;
};

TEST_F(TransferTest, DownloadSendsFilesByteExact) {
    ASSERT_TRUE(host.Running());
    const std::string first = Awkward(300'000, 1), second = Awkward(10, 2);
    Put(Bbs() / "FIRST.BIN", first);
    Put(Bbs() / "SECOND.DAT", second);
    auto caller = Call();
    // One plain name and one wildcard; the log below shows the first as typed and the second as
    // SECOND.DAT, the name on the drive.
    caller->Send("d first.bin,*.dat\r");
    // Two lines, so neither wraps on an 80-column screen.
    auto told = caller->Expect("Start your download now");
    ASSERT_TRUE(told);
    // The sum is 300267 + 277 = 300544 bytes. With the \r\n before Start in the text, the line
    // break is checked as well.
    const std::string sending =
        "Sending 2 files, " + std::to_string(first.size() + second.size()) + " bytes, by ZMODEM.\r\nStart";
    EXPECT_NE(told->find(sending), std::string::npos) << *told;
    EXPECT_EQ(caller->RunProgram({"rz", "-b"}, host.CallerFolder()), 0);
    auto said = caller->Expect(kShellPrompt);
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("Transfer complete."), std::string::npos) << *said << host.Log();
    EXPECT_EQ(Contents(Mine("FIRST.BIN")), first);
    EXPECT_EQ(Contents(Mine("SECOND.DAT")), second);
    // The line is back in text mode: the shell answers as before.
    caller->Send("cd files\r");
    EXPECT_TRUE(caller->Expect(kFilesPrompt));
    EXPECT_TRUE(Leftovers(host).empty());
    EXPECT_NE(host.Log().find("download C:\\BBS\\first.bin C:\\BBS\\SECOND.DAT: 2 files, " +
                              std::to_string(first.size() + second.size()) + " bytes, completed"),
              std::string::npos)
        << host.Log();
}

TEST_F(TransferTest, BinaryModeIsAskedForTheTransferAndTurnedOffAfter) {
    ASSERT_TRUE(host.Running());
    const std::string data = Awkward(50'000, 9);
    Put(Bbs() / "DATA.BIN", data);
    // Declines binary mode at logon and agrees from then on, so it can only come into force if the
    // host asks again.
    TelnetCaller caller(host.Port(), TelnetCaller::Binary::Refused);
    ASSERT_TRUE(caller.LogOn("SYSOP", kSysopPassword));
    EXPECT_FALSE(caller.WasBinaryBothWays());
    caller.AcceptBinary();
    caller.Send("S");
    ASSERT_TRUE(caller.Expect("System password: "));
    caller.Send(std::string(kSystemPassword) + "\r");
    ASSERT_TRUE(caller.Expect(kShellPrompt));
    caller.Send("d data.bin\r");
    ASSERT_TRUE(caller.Expect("by ZMODEM."));
    EXPECT_EQ(caller.RunProgram({"rz", "-b"}, host.CallerFolder()), 0);
    EXPECT_TRUE(caller.Expect(kShellPrompt));
    // Read after the prompt was taken, since the flags change only as received bytes are handled.
    EXPECT_TRUE(caller.WasBinaryBothWays());
    EXPECT_FALSE(caller.BinaryBothWays());
    EXPECT_EQ(Contents(Mine("DATA.BIN")), data);
}

TEST_F(TransferTest, UploadStoresFilesUnderValidNamesByteExact) {
    ASSERT_TRUE(host.Running());
    const std::string data = Awkward(200'000, 3), other = Awkward(0, 4);
    Put(Mine("upload.bin"), data);
    Put(Mine("a long name.text"), other);
    auto caller = Call();
    caller->Send("u\r");
    ASSERT_TRUE(caller->Expect("Start your upload now."));
    EXPECT_EQ(caller->RunProgram({"sz", "-b", "upload.bin", "a long name.text"}, host.CallerFolder()), 0);
    auto said = caller->Expect(kShellPrompt);
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("UPLOAD.BIN received, 200267 bytes."), std::string::npos) << *said;
    EXPECT_NE(said->find("ALONGNAM.TEX received, 267 bytes."), std::string::npos) << *said;
    EXPECT_EQ(Contents(Bbs() / "UPLOAD.BIN"), data);
    EXPECT_EQ(Contents(Bbs() / "ALONGNAM.TEX"), other);
    EXPECT_TRUE(Leftovers(host).empty());
    // The log has the names in alphabetical order, though upload.bin was sent first; 200534 is
    // 200267 + 267.
    EXPECT_NE(host.Log().find("upload C:\\BBS\\ALONGNAM.TEX C:\\BBS\\UPLOAD.BIN: 2 files, 200534 bytes, completed"),
              std::string::npos)
        << host.Log();
}

TEST_F(TransferTest, UploadOfANamedFileTakesThatName) {
    ASSERT_TRUE(host.Running());
    const std::string data = Awkward(5'000, 5);
    Put(Mine("whatever.bin"), data);
    auto caller = Call();
    // The name in the command wins over the sender's whatever.bin, and is stored in upper case in
    // the folder it names.
    caller->Send("u temp\\given.txt\r");
    ASSERT_TRUE(caller->Expect("Start your upload now."));
    EXPECT_EQ(caller->RunProgram({"sz", "-b", "whatever.bin"}, host.CallerFolder()), 0);
    EXPECT_TRUE(caller->Expect("GIVEN.TXT received"));
    EXPECT_EQ(Contents(Bbs() / "TEMP" / "GIVEN.TXT"), data);
}

TEST_F(TransferTest, UploadsAreRefusedWhereTheyMayNotLand) {
    ASSERT_TRUE(host.Running());
    Put(Bbs() / "FILES" / "KEEP.TXT", "old contents");
    fs::create_directories(Mine("sub"));
    Put(Mine("sub/inner.txt"), "inner");
    // On the caller's side a backslash is an ordinary file name character, so sz can send names
    // that look like DOS paths.
    Put(Mine("up\\x.txt"), "backslash");
    Put(Mine("up\\\x1B[2J.txt"), "escape");
    Put(Mine("keep.txt"), "new contents");
    struct Row {
        const char* name;
        const char* command;
        std::vector<std::string> sender;  // empty: no transfer may start
        const char* said;
    };
    // sz sends only the last part of a path unless -f is given, which the sub/inner.txt row needs.
    const Row rows[] = {
        {"confined caller above his home", "u ..\\above.txt\r", {}, "Access Denied!"},
        {"confined caller downloading above his home", "d ..\\readme.txt\r", {}, "Access Denied!"},
        {"named upload onto an existing file", "u keep.txt\r", {}, "KEEP.TXT exists already; nothing received."},
        {"upload onto an existing file", "u\r", {"sz", "-b", "keep.txt"}, "KEEP.TXT exists already; not stored."},
        {"name with a path", "u\r", {"sz", "-b", "-f", "sub/inner.txt"}, "No file was received."},
        {"name with a DOS path", "u\r", {"sz", "-b", "up\\x.txt"}, "up\\x.txt: not a valid file name; not stored."},
        {"refused name with a control byte, shown harmless",
         "u\r",
         {"sz", "-b", "up\\\x1B[2J.txt"},
         "up\\?[2J.txt: not a valid file name; not stored."},
    };
    // One call serves the rows in turn, so each refusal must also bring the caller back to a
    // working prompt.
    auto caller = Call('F');
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        caller->Send(row.command);
        if (!row.sender.empty()) {
            ASSERT_TRUE(caller->Expect("Start your upload now."));
            caller->RunProgram(row.sender, host.CallerFolder());
        }
        auto seen = caller->Expect(row.said);
        ASSERT_TRUE(seen);
        // With a sender, the start text was already taken above, so the check fits both kinds of
        // row: no transfer was announced after that point.
        EXPECT_EQ(seen->find("Start your upload now."), std::string::npos);
        EXPECT_TRUE(caller->Expect(kFilesPrompt));
    }
    EXPECT_EQ(Contents(Bbs() / "FILES" / "KEEP.TXT"), "old contents");
    EXPECT_FALSE(fs::exists(Bbs() / "ABOVE.TXT"));
    // Places where a refused name might have landed: its last part alone, its folder, or a
    // cleaned-up form.
    EXPECT_FALSE(fs::exists(Bbs() / "FILES" / "INNER.TXT"));
    EXPECT_FALSE(fs::exists(Bbs() / "FILES" / "SUB"));
    EXPECT_FALSE(fs::exists(Bbs() / "FILES" / "X.TXT"));
    EXPECT_FALSE(fs::exists(Bbs() / "FILES" / "UP_X.TXT"));
    EXPECT_TRUE(Leftovers(host).empty());
}

TEST(Transfer, UploadReplacesAnExistingFileWhereConfigured) {
    // Not a fixture test: the fixture's host starts with the default configuration, and edits have
    // to be in before the start.
    ServedHost host(std::vector<ServedHost::ConfigEdit>{{"replace_existing = false", "replace_existing = true"}});
    ASSERT_TRUE(host.Running());
    Put(host.Drive() / "BBS" / "KEEP.TXT", "old contents");
    Put(host.CallerFolder() / "keep.txt", "new contents");
    auto caller = Call(host);
    caller->Send("u keep.txt\r");
    ASSERT_TRUE(caller->Expect("Start your upload now."));
    EXPECT_EQ(caller->RunProgram({"sz", "-b", "keep.txt"}, host.CallerFolder()), 0);
    EXPECT_TRUE(caller->Expect("KEEP.TXT received, 12 bytes."));
    EXPECT_EQ(Contents(host.Drive() / "BBS" / "KEEP.TXT"), "new contents");
}

TEST_F(TransferTest, LinesWithoutTelnetRefuseTransfers) {
    ASSERT_TRUE(host.Running());
    const fs::path screen = host.CallerFolder() / "screen.txt";
    const char* binary = std::getenv("KESTO_BINARY");
    // The shell's printf turns \r into Enter keys, so three commands are typed ahead: a download,
    // an upload, and exit to end the session.
    std::string command = "printf 'd readme.txt\\ru\\rexit\\r' | '" + std::string(binary ? binary : "kesto") +
                          "' run --data '" + host.Data().string() + "' 'C:\\BBS/S' > '" + screen.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = Contents(screen);
    size_t first = shown.find("File transfers need a telnet line.");
    ASSERT_NE(first, std::string::npos) << shown;
    // Searching from first + 1 demands a second refusal, one for d and one for u.
    EXPECT_NE(shown.find("File transfers need a telnet line.", first + 1), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ZMODEM"), std::string::npos) << shown;
}

TEST_F(TransferTest, CallerWhoDropsMidUploadLeavesNothingAndTheLineIsFree) {
    ASSERT_TRUE(host.Running());
    Put(Mine("big.bin"), Awkward(2'000'000, 6));
    {
        auto caller = Call();
        caller->Send("u\r");
        ASSERT_TRUE(caller->Expect("Start your upload now."));
        // The stop comes at about 300000 of the 2000267 bytes, so the file is well under way but
        // unfinished when the connection closes.
        caller->RunProgram({"sz", "-b", "big.bin"}, host.CallerFolder(), TelnetCaller::Stop::HangUp, 300'000);
    }
    // The host notices, ends rz and cleans up; the line takes the next call.
    const std::string dropped = "line  1 upload (no file): 0 files, 0 bytes, not completed (caller dropped)";
    // Waits up to 200 times 50 ms, about 10 seconds, for the end of the call to be logged; the
    // checks below run either way.
    for (int tries = 0; tries < 200 && host.Log().find("line  1 call ended") == std::string::npos; ++tries)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(host.Log().find(dropped), std::string::npos) << host.Log();
    EXPECT_FALSE(fs::exists(Bbs() / "BIG.BIN"));
    EXPECT_TRUE(Leftovers(host).empty());
    auto again = Call();
    EXPECT_NE(host.Log().find("line  1 telnet connection", host.Log().find(dropped)), std::string::npos) << host.Log();
}

TEST_F(TransferTest, DownloadWithNoProgressEndsAfterTheTimeOut) {
    // A second host with a time-out of 1 second. It is called through testing::Call, because the
    // member Call would reach the fixture's host.
    ServedHost quick(std::vector<ServedHost::ConfigEdit>{{"timeout_seconds = 60", "timeout_seconds = 1"}});
    ASSERT_TRUE(quick.Running());
    Put(quick.Drive() / "BBS" / "SOME.BIN", Awkward(100'000, 7));
    auto caller = testing::Call(quick);
    caller->Send("d some.bin\r");
    ASSERT_TRUE(caller->Expect("by ZMODEM."));
    // The caller's program stops answering; the host gives up on its own.
    caller->RunProgram({"rz", "-b"}, quick.CallerFolder(), TelnetCaller::Stop::Silent, 20'000);
    // Silent keeps the connection open, so it is the lack of progress and not a hang-up that ends
    // the transfer.
    EXPECT_TRUE(caller->Expect("The transfer did not complete.", 20s));
    EXPECT_TRUE(caller->Expect(kShellPrompt));
    // 0 bytes although about 20000 passed: the unfinished file is not counted.
    EXPECT_NE(quick.Log().find("download C:\\BBS\\some.bin: 1 file, 0 bytes, not completed (no progress)"),
              std::string::npos)
        << quick.Log();
}

TEST_F(TransferTest, OtherLinesEchoWhileADownloadRuns) {
    ASSERT_TRUE(host.Running());
    // 10 MiB, so that the download lasts long enough for several keys to be echoed.
    Put(Bbs() / "TEN.BIN", Awkward(10 * 1024 * 1024, 8));
    auto downloader = Call();
    auto typist = Call();
    downloader->Send("d ten.bin\r");
    ASSERT_TRUE(downloader->Expect("by ZMODEM."));
    // Shared by the two threads, hence atomic. Each caller object stays with one thread while the
    // download runs: downloader with the new one, typist with this one.
    std::atomic<bool> done{false};
    std::thread download([&] {
        downloader->RunProgram({"rz", "-b"}, host.CallerFolder());
        done = true;
    });
    // Each key the typist sends comes back as its echo while the download
    // is still going: the transfer never holds the host up.
    int echoedDuringDownload = 0;
    for (char key = 'a'; key <= 'z' && !done; ++key) {
        typist->Send(std::string(1, key));
        ASSERT_TRUE(typist->Expect(std::string(1, key), 5s));
        // Checked again after the echo, so a key whose echo came once the download was over is not
        // counted.
        if (!done) ++echoedDuringDownload;
    }
    // The received file is complete only after RunProgram has returned, so its size is compared
    // after the join.
    download.join();
    EXPECT_GT(echoedDuringDownload, 3);
    EXPECT_EQ(fs::file_size(Mine("TEN.BIN")), fs::file_size(Bbs() / "TEN.BIN"));
}

}  // namespace
}  // namespace kesto::testing
