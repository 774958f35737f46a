/*
 * Builds the scripted host the console tests run on and gives its lines a known starting state.
 * SetLine writes the same status fields and caller record the console reads, Run plays the
 * scheduled events, and Screen turns the bytes sent into rows of text. Keys, drops and timed
 * changes have to be scheduled before Run.
 */
#include "console/console_fixture.h"

#include "frame/line_record.h"
#include "platform/host/line_status.h"

namespace kesto::testing {

ScriptedHostOptions ConsoleHostOptions(uint8_t highestLine, uint8_t editionLines, uint8_t hostVersion) {
    ScriptedHostOptions options;
    options.settings.hostVersion = hostVersion;
    options.settings.editionLines = editionLines;
    options.settings.highestLine = highestLine;
    options.terminalFlags = 0x03;  // ANSI and IBM graphics
    // Runs compared byte for byte must not see the second tick over between them.
    options.wallClockStart = std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} + std::chrono::hours{12};
    return options;
}

ConsoleHost::ConsoleHost(uint8_t highestLine, uint8_t editionLines, uint8_t consoleLine, uint8_t hostVersion)
    : host_(ConsoleHostOptions(highestLine, editionLines, hostVersion)), consoleLine_(consoleLine) {
    for (uint8_t n = 0; n <= highestLine; ++n) SetLine(n, 1);
    SetLine(consoleLine, 5, 1, "SYSOP", "MAIN", 21, 6);
}

void ConsoleHost::SetLine(uint8_t line, uint8_t state, uint16_t port, std::string_view name, std::string_view menu,
                          uint8_t function, uint8_t bpsIndex) {
    host::Host& h = host_.Host();
    host::LineStatus status(h.Memory(), h.Map());
    status.SetState(line, static_cast<host::LineState>(state));
    status.SetPort(line, port);
    status.SetFunction(line, function);
    status.SetMenuName(line, menu);
    status.SetConnection(line, bpsIndex, 0);
    FarPtr record = h.Map().CallerRecord(line);
    // Fills 31 bytes, zeros after the name, so a shorter name leaves nothing of a longer one set
    // earlier.
    for (size_t i = 0; i < 31; ++i)
        h.Memory().SetByte(record + static_cast<uint16_t>(i), i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

void ConsoleHost::Run(std::string optData) {
    host_.RunModule(consoleLine_, std::move(optData));
    host_.Run();
}

std::vector<std::string> ConsoleHost::Screen() const {
    // A fresh emulator replays the output from the start, so calling this again gives the same
    // rows.
    TerminalScreen screen;
    screen.Feed(Output());
    std::vector<std::string> rows = screen.Rows(TrailingBlanks::Kept);
    auto mask = [&rows](int row, int column, int width) {
        // Every character of these fields is ASCII, one byte each.
        std::string& r = rows[static_cast<size_t>(row - 1)];
        size_t at = 0;
        for (int c = 1; c < column; ++c) {
            // Columns are characters but r is UTF-8: a block such as ▄ advances three bytes, a
            // middle dot two, ASCII one.
            at += (static_cast<unsigned char>(r[at]) >= 0xE0) ? 3 : (static_cast<unsigned char>(r[at]) >= 0xC0 ? 2 : 1);
        }
        for (int i = 0; i < width; ++i) r[at + static_cast<size_t>(i)] = '#';
    };
    // Only while the Overview is shown.
    if (rows[16].find("Message Statistics") != std::string::npos) {
        mask(18, 36, 10);
        mask(20, 37, 8);
    }
    return rows;
}

}  // namespace kesto::testing
