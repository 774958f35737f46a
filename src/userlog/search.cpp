/*
 * Finds user records by walking forward from the current one until a record meets a stored
 * condition. The menu puts the kind of search and its operand into the session state, and a shared
 * loop loads one record after another and tests it against that state. Because the condition stays
 * there, a later continue needs no input and steps on from the current record. The After value
 * handed back tells the caller what to do next.
 */
#include "userlog/search.h"

#include <cstring>

#include "platform/memory/ascii.h"
#include "termio/keys.h"
#include "termio/line_input.h"
#include "termio/output.h"

namespace kesto {

namespace {

const char kSearchMenu[] =
    "Selective Search:\r\r1 - Search by name\r2 - Search for Auth bit mask\r3 - Search for Privilege level\r"
    "4 - Continue previous search\r5 - Abort search\r\rWhich one? \x80";
const char kSearchStringPrompt[] = "\r\rEnter search string: \x80";
const char kMaskPrompt[] =
    "\r\rEnter search bit mask for A1 thru A4 flags:\r\"X\" if must be set, \".\" if must be reset, "
    "\"-\" if may be either set or reset\rA1=\x80";
const char* const kMaskNextPrompts[3] = {" A2=\x80", " A3=\x80", " A4=\x80"};
const char kPrivPrompt[] = "\rPRIV level to search for? \x80";
const char kSearching[] = "\rSearching Userlog ...\x80";

constexpr uint8_t kSearchTextMax = 40;
constexpr uint8_t kPrivTextMax = 3;

// Compares bytes at each offset, so the case must already agree; ByName stores its text in upper
// case. An empty text matches every name.
bool NameContains(std::string_view name, const uint8_t* text) {
    const size_t length = TextLength(text, kSearchTextMax + 1);
    if (length == 0) return true;
    // Written as a sum because name.size() - length would wrap to a huge value for a name shorter
    // than the text.
    for (size_t at = 0; at + length <= name.size(); ++at) {
        if (std::memcmp(name.data() + at, text, length) == 0) return true;
    }
    return false;
}

// One A flag byte of the search mask into set and clear; false when ESC or
// CR abandoned it.
bool ReadMask(UserlogSession& s, uint8_t& set, uint8_t& clear) {
    set = 0;
    clear = 0;
    int position = 0;  // 0 is bit 7
    while (position < 8) {
        const uint8_t c = GetCharacter(s);
        const auto mask = static_cast<uint8_t>(0x80 >> position);
        switch (c) {
            case keys::kEsc:
            case keys::kCr: return false;
            case keys::kBackspace:
                if (position == 0) break;
                // Steps back first and then works out the bit again, since mask belongs to the
                // position not yet typed. After one X the position is 1 and mask is 0x40, but the
                // bit to undo is 0x80.
                --position;
                set = static_cast<uint8_t>(set & ~(0x80 >> position));
                clear = static_cast<uint8_t>(clear & ~(0x80 >> position));
                PrintBackspace(s);
                break;
            case 'X':
            case 'x':
                set |= mask;
                PrintChar(s, 'X');
                ++position;
                break;
            case '.':
                clear |= mask;
                PrintChar(s, '.');
                ++position;
                break;
            case '-':
                PrintChar(s, '-');
                ++position;
                break;
            default: break;
        }
    }
    return true;
}

After Search(UserlogSession& s) {
    // The commit comes before the record number moves, so a failed commit does not advance the
    // search.
    if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    PrintConst(s, kSearching);
    for (;;) {
        s.state.currentRecord += 1;
        // Past the last record LoadCurrent goes back to record 0 and the menu.
        After next = LoadCurrent(s, After::Record);
        if (next != After::Record) return next;
        if (SearchMatches(s.state, std::as_const(s.state.recordBuffer).View())) return After::Record;
    }
}

After ByName(UserlogSession& s) {
    PrintConst(s, kSearchStringPrompt);
    const uint8_t length = InputLine(s, kSearchTextMax);
    if (length == 0) {
        s.state.searchMode = 0;
        return After::Record;
    }
    std::span<const uint8_t> text = InputText(s);
    for (size_t i = 0; i < length; ++i) s.state.searchText[i] = AsciiUpper(text[i]);
    s.state.searchText[length] = 0;
    return Search(s);
}

After ByMask(UserlogSession& s) {
    PrintConst(s, kMaskPrompt);
    for (int n = 0; n < 4; ++n) {
        if (n > 0) PrintConst(s, kMaskNextPrompts[n - 1]);
        if (!ReadMask(s, s.state.maskSet[n], s.state.maskClear[n])) return After::Prompt;
    }
    return Search(s);
}

After ByPriv(UserlogSession& s) {
    for (;;) {
        PrintConst(s, kPrivPrompt);
        if (InputLine(s, kPrivTextMax) == 0) return After::Record;
        // Three characters can spell up to 999; a value above 255 asks again, while empty input
        // gives up.
        if (std::optional<uint8_t> priv = ParsePrivText(InputText(s))) {
            s.state.searchPriv = *priv;
            return Search(s);
        }
    }
}

}  // namespace

bool SearchMatches(const UserlogState& state, ConstUserRecordView record) {
    switch (state.searchMode) {
        case '1': return NameContains(record.Name(), state.searchText);
        case '2':
            for (int n = 0; n < 4; ++n) {
                const uint8_t flags = record.AuthFlags(n + 1);
                // With set 0x80 and clear 0x40, flags 0xA0 pass, 0xC0 fail on the clear bit and
                // 0x20 fail on the set bit. A bit in neither mask is ignored.
                if ((flags & state.maskSet[n]) != state.maskSet[n] || (flags & state.maskClear[n]) != 0) return false;
            }
            return true;
        case '3': return record.Priv() == state.searchPriv;
        default: return false;
    }
}

std::optional<uint8_t> ParsePrivText(std::span<const uint8_t> text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    unsigned value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<unsigned>(text[i] - '0');
        // Checked after each digit, so value never passes 2559 and long input cannot overflow it.
        // "256" fails at its third digit; "12x" gives 12.
        if (value > 255) return std::nullopt;
    }
    return static_cast<uint8_t>(value);
}

After ContinueSearch(UserlogSession& s) {
    if (s.state.searchMode == 0) return After::Record;
    return Search(s);
}

After SelectiveSearch(UserlogSession& s) {
    ClearScreen(s);
    PrintConst(s, kSearchMenu);
    for (;;) {
        const uint8_t c = GetCharacter(s);
        if (c == keys::kEsc || c == keys::kCr || c == '5') return After::Record;
        if (c < '1' || c > '4') continue;
        PrintChar(s, c);
        // Tested before the mode is stored, so the earlier mode survives. Modes are the typed
        // characters '1' to '3', with 0 for no search.
        if (c == '4') return ContinueSearch(s);
        s.state.searchMode = c;
        if (c == '1') return ByName(s);
        if (c == '2') return ByMask(s);
        return ByPriv(s);
    }
}

}  // namespace kesto
