// COPY to the host's printers: lines as sent, an unavailable printer, a
// printer fault and its question; and the host's spool-file printers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/config.h"
#include "app/data_dir.h"
#include "copy/dos_shell.h"
#include "platform/host/printers.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace kesto::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The module's side of the printer service, as a test printer.
struct TestPrinter {
    // The answer to Open. When false, COPY gets no further than its report and nothing reaches
    // lines.
    bool available = true;
    int faultsLeft = 0;  // prints that fail before one succeeds; -1: all fail
    // Only prints that succeeded are kept, so the size counts delivered pieces and leaves out
    // failed attempts.
    std::vector<std::string> lines;
    // Opens and closes in the order they came. Prints are not logged here, so the first and last
    // entries show how the job began and ended.
    std::vector<std::string> calls;

    // Only Open uses the number, and only Print reads the text, which must end in a zero byte.
    bool operator()(PrinterOp op, uint8_t number, const uint8_t* text) {
        switch (op) {
            case PrinterOp::Open: calls.push_back("open " + std::to_string(number)); return available;
            case PrinterOp::Close: calls.push_back("close"); return true;
            case PrinterOp::Print:
                if (faultsLeft != 0) {
                    // A positive count runs down with each failure, so a retry can get through:
                    // with 1, the first print fails and the second succeeds. A negative count is
                    // left as it is, so every print fails.
                    if (faultsLeft > 0) --faultsLeft;
                    return false;
                }
                lines.emplace_back(reinterpret_cast<const char*>(text));
                return true;
        }
        return false;
    }
};

TEST(CopyToPrinter, SendsTheTextLineByLineUnchanged) {
    DosShell shell;
    TestPrinter printer;
    // std::ref makes the host call this very object. A copy would collect the lines and calls
    // where the checks below cannot see them.
    shell.Host().printer = std::ref(printer);
    shell.Write(shell.C() / "A.TXT", "one\ttab\r\ntwo\r\nlast");
    std::string out = shell.Run("copy a.txt lpt2\rexit\r");
    EXPECT_THAT(out, HasSubstr("copy a.txt lpt2\r        1 File(s) copied\r"));
    // A piece ends after each CR, so the LF of one line end opens the next piece. The tab is
    // passed on as it is, and the last line is sent although it has no line end.
    EXPECT_THAT(printer.lines, ElementsAre("one\ttab\r", "\ntwo\r", "\nlast"));
    EXPECT_EQ(printer.calls.front(), "open 2");
    EXPECT_EQ(printer.calls.back(), "close");
}

TEST(CopyToPrinter, PrnIsThePrinterOneAndAnAsciiSourceStopsAtItsCtrlZ) {
    DosShell shell;
    TestPrinter printer;
    shell.Host().printer = std::ref(printer);
    // The literal is split because the d of "dropped" is a hex digit and would otherwise be read
    // as part of the \x1a escape.
    shell.Write(shell.C() / "A.TXT",
                "kept\r\n\x1a"
                "dropped\r\n");
    shell.Run("copy a.txt/a prn\rexit\r");
    // The ^Z follows the first line end directly, so that line's LF is left as a piece of its own.
    EXPECT_THAT(printer.lines, ElementsAre("kept\r", "\n"));
    EXPECT_EQ(printer.calls.front(), "open 1");
}

TEST(CopyToPrinter, AnUnavailablePrinterIsReported) {
    DosShell shell;
    TestPrinter printer;
    printer.available = false;
    shell.Host().printer = std::ref(printer);
    shell.Write(shell.C() / "A.TXT", "text\r\n");
    std::string out = shell.Run("copy a.txt lpt1\rexit\r");
    EXPECT_THAT(out, HasSubstr("copy a.txt lpt1\rPrinter Not Available\r"));
    EXPECT_TRUE(printer.lines.empty());
    // The source must be closed on this path too, although nothing was copied.
    EXPECT_TRUE(shell.OpenFiles().empty());
}

TEST(CopyToPrinter, AFaultAsksAbortRetryOrFail) {
    struct Row {
        const char* name;
        int faults;
        const char* keys;
        const char* shown;
        size_t printed;
    };
    // Each row gives the failures, the keys for the question, the text shown and the pieces
    // printed. In the first, one print fails, x is passed over, r sends the piece again, and the
    // file then arrives as "first\r", "\nsecond\r" and "\n", which makes 3.
    const Row rows[] = {
        {"retry sends the same line again", 1, "xr", "Abort, Retry, or Fail? R\r", 3},
        {"abort stops the copy", -1, "a", "Abort, Retry, or Fail? A\r^C\r", 0},
        {"fail stops the copy", -1, "F", "Abort, Retry, or Fail? F\r^C\r", 0},
        {"^C stops the copy", -1, "\x03", "Abort, Retry, or Fail? ^C\r", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DosShell shell;
        TestPrinter printer;
        printer.faultsLeft = row.faults;
        shell.Host().printer = std::ref(printer);
        shell.Write(shell.C() / "A.TXT", "first\r\nsecond\r\n");
        // Run cuts the keys after each CR, so the answer and "exit" arrive together, one tick
        // after the command. The question takes its own keys and leaves the rest for the prompt.
        std::string out = shell.Run(std::string("copy a.txt lpt1\r") + row.keys + "exit\r");
        // The answer must follow the message directly, so an echoed x would break the match.
        EXPECT_THAT(out, HasSubstr("Write error device not ready!\r" + std::string(row.shown)));
        EXPECT_EQ(printer.lines.size(), row.printed);
        // The count of copied files may appear only when the copy went through.
        EXPECT_EQ(out.find("File(s) copied") != std::string::npos, row.printed > 0);
        EXPECT_EQ(printer.calls.back(), "close");
        EXPECT_TRUE(shell.OpenFiles().empty());
    }
}

const uint8_t* Text(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// Serve takes the caller's line, the operation, the printer number and the text. A job belongs to
// the line that opened it, and Close passes 0 because the line alone tells which job ends.
TEST(HostPrinters, SpoolFilesFaultsAndOneLineAtATime) {
    TempDir data;
    host::PrinterSettings settings;
    // The test does not make the "spool" folder, so printing has to create it.
    settings[static_cast<size_t>(host::PrinterPort::Prn)].spool = data.Path() / "spool" / "prn.txt";
    settings[static_cast<size_t>(host::PrinterPort::Lpt2)].spool = data.Path() / "lpt2.txt";
    host::Printers printers(settings);

    // PRN serves printer 1 while LPT1 has no spool of its own.
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Open, 1, nullptr));
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Print, 1, Text("hello\r")));
    EXPECT_FALSE(printers.Serve(4, PrinterOp::Open, 1, nullptr)) << "another line's job is printing";
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Close, 0, nullptr));
    EXPECT_TRUE(printers.Serve(4, PrinterOp::Open, 1, nullptr));
    EXPECT_TRUE(printers.Serve(4, PrinterOp::Print, 1, Text("world\r")));
    EXPECT_TRUE(printers.Serve(4, PrinterOp::Close, 0, nullptr));
    // The second job is added after the first; opening a printer does not empty its spool.
    EXPECT_EQ(DosShell::Read(data.Path() / "spool" / "prn.txt"), "hello\rworld\r");

    EXPECT_FALSE(printers.Serve(3, PrinterOp::Open, 3, nullptr)) << "LPT3 has no spool";
    EXPECT_FALSE(printers.Serve(3, PrinterOp::Open, 5, nullptr));
    EXPECT_FALSE(printers.Serve(3, PrinterOp::Print, 2, Text("not open")));

    EXPECT_TRUE(printers.Serve(3, PrinterOp::Open, 2, nullptr));
    // The setting changes in the middle of a job. The fault holds from the next print on, and
    // clearing it lets the same job go on without a new Open.
    printers.Set(host::PrinterPort::Lpt2, {data.Path() / "lpt2.txt", true});
    EXPECT_FALSE(printers.Serve(3, PrinterOp::Print, 2, Text("paper out")));
    printers.Set(host::PrinterPort::Lpt2, {data.Path() / "lpt2.txt", false});
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Print, 2, Text("back")));
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Close, 0, nullptr));
    EXPECT_EQ(DosShell::Read(data.Path() / "lpt2.txt"), "back");
}

TEST(HostPrinters, AFullSpoolReportsAFaultAsPaperOutUntilEmptied) {
    TempDir data;
    host::PrinterSettings settings;
    fs::path spool = data.Path() / "prn.txt";
    // The last value limits the spool to 8 bytes.
    settings[static_cast<size_t>(host::PrinterPort::Prn)] = {spool, false, 8};
    host::Printers printers(settings);
    ASSERT_TRUE(printers.Serve(3, PrinterOp::Open, 1, nullptr));
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Print, 1, Text("12345\r")));
    // The spool holds 6 bytes and these 4 would make 10, so the whole text is refused and no part
    // of it is written. The next print's 2 bytes make exactly 8, which still fits, and one more
    // byte does not.
    EXPECT_FALSE(printers.Serve(3, PrinterOp::Print, 1, Text("678\r"))) << "would pass the limit";
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Print, 1, Text("67")));
    EXPECT_FALSE(printers.Serve(3, PrinterOp::Print, 1, Text("8")));
    EXPECT_EQ(DosShell::Read(spool), "12345\r67");
    // The file is emptied while the job is open. The next print succeeds only if the room is
    // judged by the file's present size, not by a count kept since the Open.
    fs::resize_file(spool, 0);
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Print, 1, Text("again")));
    EXPECT_TRUE(printers.Serve(3, PrinterOp::Close, 0, nullptr));
}

TEST(HostPrinters, CopyThroughTheWholeHostEndsInTheSpoolFile) {
    ScriptedHost h;
    fs::path spool = h.DataDir().Path() / "lpt1.txt";
    h.Host().GetPrinters().Set(host::PrinterPort::Lpt1, {spool, false});
    h.DriveDir('C').Write("NOTE.TXT", "printed\r\n");
    // LPT3 has no spool, so the second copy is reported as unavailable and must leave LPT1's file
    // alone.
    h.Type(1, "copy note.txt lpt1\rcopy note.txt lpt3\rexit\r");
    h.RunModule(1, "C:\\");
    h.Run();
    EXPECT_EQ(DosShell::Read(spool), "printed\r\n");
    EXPECT_THAT(h.Screen(1), HasSubstr("Printer Not Available"));
}

TEST(HostPrinters, AConfiguredFaultAsksTheCaller) {
    ScriptedHost h;
    fs::path spool = h.DataDir().Path() / "lpt1.txt";
    h.Host().GetPrinters().Set(host::PrinterPort::Lpt1, {spool, true});
    h.DriveDir('C').Write("NOTE.TXT", "printed\r\n");
    h.Type(1, "copy note.txt lpt1\r");
    h.Type(1, "a", 1);
    h.Type(1, "exit\r", 2);
    h.RunModule(1, "C:\\");
    h.Run();
    EXPECT_THAT(h.Screen(1), HasSubstr("Write error device not ready!\rAbort, Retry, or Fail? A\r^C\r"));
    // Read returns an empty string for an empty file and for a missing one, so it does not matter
    // whether the spool was created.
    EXPECT_EQ(DosShell::Read(spool), "");
}

TEST(HostPrinters, TheConfigurationReachesTheHost) {
    const char kConfig[] =
        "[printers.LPT1]\nspool = \"spool/lpt1.txt\"\nfault = true\n"
        "[printers.LPT4]\nspool = \"none\"\n";
    app::ConfigResult loaded = app::ParseConfig(kConfig, "kesto.toml", "/data");
    // The test must stop here on a parse error, since the configuration is dereferenced below.
    ASSERT_TRUE(loaded) << loaded.error;
    host::HostOptions options = app::HostOptionsFrom(*loaded.config, "/data");
    const host::PrinterSetting& lpt1 = options.printers[static_cast<size_t>(host::PrinterPort::Lpt1)];
    // A relative spool path is taken from the data folder given to HostOptionsFrom.
    EXPECT_EQ(lpt1.spool, fs::path("/data/spool/lpt1.txt"));
    EXPECT_TRUE(lpt1.fault);
    // The word "none" and a printer with no section at all both leave the spool unset.
    EXPECT_FALSE(options.printers[static_cast<size_t>(host::PrinterPort::Lpt4)].spool);
    EXPECT_FALSE(options.printers[static_cast<size_t>(host::PrinterPort::Prn)].spool);
}

}  // namespace
}  // namespace kesto::testing
