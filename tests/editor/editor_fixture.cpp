/*
 * Runs the editor from a script of keys that are queued with rising times before the shell's EDIT
 * command starts it. Keys and Typing therefore come before Edit, which returns once the editor has
 * ended. Sent joins the host's output into bytes, and Screen feeds the part not yet seen to a
 * terminal that lasts as long as the test. Place and Picture build the rows to compare with that
 * screen.
 */
#include "editor/editor_fixture.h"

#include <fstream>
#include <sstream>

#include "frame/caller_record.h"
#include "module/tool_dispatch.h"

namespace kesto::testing {

namespace {

// The gap in ticks that keeps an Esc and the key after it from being read as one sequence.
constexpr uint32_t kKeyGap = 50;

}  // namespace

EditorFixture::EditorFixture() {
    Ts().SetCallerByte(caller::kTerminalFlags, caller::kAnsiBit | caller::kGraphicsBit);
    Ts().SetCallerByte(caller::kWidth, 80);
    Ts().SetCallerByte(caller::kMore, 23);
}

void EditorFixture::SetUp() {
    Enter("");
    State().shell.tools = &BuiltInTools();
}

void EditorFixture::Keys(std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys) {
        // nextTick_ is not set back between runs, so keys for a second Edit arrive later than
        // those of the first.
        Ts().host().Type(k, nextTick_);
        nextTick_ += kKeyGap;
    }
}

void EditorFixture::Typing(std::string_view text) {
    for (char c : text) Keys({std::string_view(&c, 1)});
}

void EditorFixture::Edit(std::string_view arguments) {
    std::string line = "EDIT ";
    line += arguments;
    Run(line, "");
}

std::string EditorFixture::Sent() const {
    std::string out;
    for (const Piece& p : const_cast<EditorFixture*>(this)->Ts().host().Pieces()) {
        out += p.text;
        // A piece that ends with a zero byte is a whole line, and the terminal gets a line end for
        // it.
        if (p.terminator == 0x00) out += "\r\n";
    }
    return out;
}

std::vector<std::string> EditorFixture::Screen() {
    std::string all = Sent();
    // Output shorter than what was already fed means Forget was called, so reading starts again at
    // its beginning. The terminal keeps its picture.
    if (all.size() < fed_) fed_ = 0;
    terminal_.Feed(std::string_view(all).substr(fed_));
    fed_ = all.size();
    return terminal_.Rows();
}

std::string EditorFixture::ReadC(std::string_view name) const {
    std::ifstream in(HostC() / std::string(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string EditorFixture::Place(std::initializer_list<std::pair<int, std::string_view>> parts) {
    std::string row;
    for (const auto& [column, text] : parts) {
        if (row.size() < static_cast<size_t>(column)) row.resize(column, ' ');
        row.replace(column, text.size(), text);
    }
    return row;
}

// Row 0 and row 23 are the bars, which leaves rows 1 to 22 for at most 22 texts. The line number
// is padded to five places, so it may have no more digits than that.
std::vector<std::string> EditorFixture::Picture(std::string_view name, std::initializer_list<std::string> rows,
                                                int lineNumber, bool insert) {
    std::vector<std::string> picture(24);
    picture[0] = Place({{1, name}, {62, insert ? "Mode: Insert" : "Mode: Overwrite"}});
    std::string number = std::to_string(lineNumber);
    number.insert(0, 5 - number.size(), ' ');
    picture[23] =
        Place({{1, insert ? "<Esc>=Exit  Ctrl-Z=Help  Ctrl-V=Overwrite" : "<Esc>=Exit  Ctrl-Z=Help  Ctrl-V=Insert"},
               {68, "Line: " + number}});
    int row = 1;
    for (std::string text : rows) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        picture[row++] = text;
    }
    return picture;
}

}  // namespace kesto::testing
