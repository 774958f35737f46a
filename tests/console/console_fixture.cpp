#include "console/console_fixture.h"

#include "frame/line_record.h"
#include "platform/host/line_status.h"

namespace kesto::testing {

ScriptedHostOptions ConsoleHostOptions(uint8_t highestLine, uint8_t editionLines) {
    ScriptedHostOptions options;
    options.settings.editionLines = editionLines;
    options.settings.highestLine = highestLine;
    options.terminalFlags = 0x03;  // ANSI and IBM graphics
    return options;
}

ConsoleHost::ConsoleHost(uint8_t highestLine, uint8_t editionLines, uint8_t consoleLine)
    : host_(ConsoleHostOptions(highestLine, editionLines)), consoleLine_(consoleLine) {
    for (uint8_t n = 0; n <= highestLine; ++n) SetLine({n, 1, 1, "", "", 0, 0});
    SetLine({consoleLine, 5, 1, "SYSOP", "MAIN", 21, 6});
}

void ConsoleHost::SetLine(const LineSetup& setup) {
    host::Host& h = host_.Host();
    host::LineStatus status(h.Memory(), h.Map());
    status.SetState(setup.line, static_cast<host::LineState>(setup.state));
    status.SetPort(setup.line, setup.port);
    status.SetFunction(setup.line, setup.function);
    status.SetMenuName(setup.line, setup.menu);
    status.SetConnection(setup.line, setup.bpsIndex, 0);
    FarPtr name = h.Map().CallerRecord(setup.line);
    for (size_t i = 0; i < 31; ++i)
        h.Memory().SetByte(name + static_cast<uint16_t>(i),
                           i < setup.name.size() ? static_cast<uint8_t>(setup.name[i]) : 0);
}

void ConsoleHost::Run(std::string optData) {
    host_.RunModule(consoleLine_, std::move(optData));
    host_.Run();
}

std::vector<std::string> ConsoleHost::Screen() const {
    VtermScreen screen;
    screen.Feed(Output());
    std::vector<std::string> rows = screen.Rows();
    auto mask = [&rows](int row, int column, int width) {
        // Every character of these fields is ASCII, one byte each.
        std::string& r = rows[static_cast<size_t>(row - 1)];
        size_t at = 0;
        for (int c = 1; c < column; ++c) {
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
