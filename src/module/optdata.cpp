/*
 * Turns the text into a parameter length, rights and editor switches in one left-to-right pass,
 * merging the table row of each recognised switch into the result. The caller must look at the
 * status first: after an error the rights hold whatever the switches before it had set.
 */
#include "module/optdata.h"

#include "termio/format.h"

namespace kesto {

namespace {

enum class SwitchKind : uint8_t { Plain, Level, OneShot };

// One switch's contribution: features and editBits are OR-ed in, while level is read for kinds
// other than Plain.
struct Switch {
    uint8_t letter;
    SwitchKind kind;
    uint8_t features;
    uint8_t editBits;
    uint8_t level;
};

// In the order the parser searches it.
constexpr Switch kSwitches[] = {
    {'E', SwitchKind::Plain, kFeatureEdit, 0, 0},
    {'C', SwitchKind::Plain, kFeatureConsole, 0, 0},
    {'U', SwitchKind::Plain, kFeatureUserlog, 0, 0},
    {'S', SwitchKind::Level, kFeatureFiles, 0, kLevelUnconfined},
    {'R', SwitchKind::Level, kFeatureFiles, 0, kLevelBelowHome},
    {'L', SwitchKind::Level, kFeatureFiles, 0, kLevelHomeOnly},
    {'P', SwitchKind::Plain, 0, 0x80, 0},
    {'W', SwitchKind::Plain, 0, 0x40, 0},
    {'B', SwitchKind::OneShot, kFeatureFiles, 0, kLevelUnconfined},
    {'D', SwitchKind::Level, kFeatureEdit | kFeatureConsole | kFeatureFiles | kFeatureHostFunction, 0,
     kLevelUnconfined},
    {'T', SwitchKind::Plain, kFeatureHostFunction, 0, 0},
};

const Switch* FindSwitch(uint8_t letter) {
    for (const Switch& sw : kSwitches)
        if (sw.letter == letter) return &sw;
    return nullptr;
}

}  // namespace

OptData ParseOptData(uint8_t* text) {
    OptData result;
    ShellRights& rights = result.rights;
    size_t slash = 0;
    while (text[slash] != 0 && text[slash] != '/') ++slash;
    result.paramLength = slash;
    AsciiUpperInPlace({text, slash});

    if (text[slash] == 0) {
        rights.featureMask = kFeatureAll;
        rights.accessLevel = kLevelUnconfined;
        return result;
    }

    // Characters between switches are skipped, so "/Edit" acts as /E. In "C:\A/L/X" the parameter
    // has 4 characters, L is at 5 and the unknown X is reported at position 7.
    for (size_t i = slash; text[i] != 0;) {
        if (text[i] != '/') {
            ++i;
            continue;
        }
        uint8_t letter = text[i + 1];
        // A slash at the very end carries no letter and ends the parse without an error.
        if (letter == 0) break;
        const Switch* sw = FindSwitch(AsciiUpper(letter));
        if (sw == nullptr) {
            result.status = OptStatus::InvalidSwitch;
            result.badPosition = i + 1;
            return result;
        }
        // The first level switch moves accessLevel off kLevelNone, so a second one is refused even
        // if it repeats the same letter.
        if (sw->kind == SwitchKind::Level && rights.accessLevel != kLevelNone) {
            result.status = OptStatus::LevelConflict;
            return result;
        }
        rights.featureMask |= sw->features;
        result.editSwitches |= sw->editBits;
        if (sw->kind != SwitchKind::Plain) rights.accessLevel = sw->level;
        if (sw->kind == SwitchKind::OneShot) {
            rights.oneShot = true;
            break;  // everything after /B is ignored
        }
        i += 2;
    }
    return result;
}

}  // namespace kesto
