/*
 * Runs an interactive record editor that one line at a time may hold. RunUserlogEditor claims the
 * lock, resets the run's state, loads record 0 and hands over to CommandLoop. The loop shows what
 * the last command's After value asks for, gets one key, and runs the handler that kCommands gives
 * for it. Handlers work on the record in the state's buffer and on currentRecord; those that move
 * to another record or quit commit the buffer first. A command key typed while a screen is being
 * drawn cuts the drawing short through CommandHook and becomes the next command.
 */
#include "userlog/editor.h"

#include <utility>

#include "frame/module_shared.h"
#include "termio/format.h"
#include "termio/host_text.h"
#include "termio/keys.h"
#include "termio/output.h"
#include "termio/who_is_on.h"
#include "userlog/editor_ops.h"
#include "userlog/field_keys.h"
#include "userlog/passes.h"
#include "userlog/record_screen.h"
#include "userlog/search.h"
#include "userlog/templates.h"
#include "userlog/userlog_file.h"

namespace kesto {

namespace {

constexpr uint8_t kCtrlL = 0x0C;
// The lowest layoutVariant for which the menu offers P and the P command changes anything.
constexpr uint8_t kPublicAccountVariant = 2;

// Ends in 0x80 so that the cursor stays on the line; ShowRefusal then adds the holder's number and
// kRefusalTail, whose closing 0x00 ends the message.
const char kRefusalLead[] = "\r*** Only One line at a time may Edit Userlog. Line \x80";
const char kRefusalTail[] = " is now Editing it...";
const char kLogLine[] = "KESTO: Userlog Editor Invoked";
const char kTitle[] = "          >> VORN Online Userlog Editor OM Version 1.21 <<\r";
const char kMenuTop[] =
    "; = Move Forward one entry            - = Move Backward one entry\r"
    "G = Go to specified entry #           N = Go to next unreviewed entry\r"
    "D = Toggle record deleted             R = Toggle user reviewed (R)\r"
    "K = Toggle \"Keep\" protection (K)      F = Toggle \"Full Access\" (F)\r\x80";
const char kMenuWithoutP[] =
    "I = Toggle \"Invisible\" on list (I)    T = Modify from Template\r"
    "Z = Zero Total Statistics Fields      \r\x80";
const char kMenuWithP[] =
    "I = Toggle \"Invisible\" on list (I)    P = Toggle \"Public Account\" (P)\r"
    "T = Modify from Template              Z = Zero Total Statistics Fields\r"
    "\r\x80";
const char kMenuRest[] =
    "M = Modify selected entry             U = Unmodify record\r"
    "\r"
    "S = Do a Selective Search             # = Change total Call number\r"
    "+ = Add a new user to Log             * = List users currently Logged on\r"
    "O = Mark Old Users for Deletion       C = Reset \"News read\" flags (N)\r"
    "A = Alter A1/A2/A3/A4 for all users   L = Toggle Display Format Level\r"
    "\r"
    "Q = Quit editing and exit             <CR> = Display Current Record\r"
    "\r"
    "Which one? \x80";
const char kForMenu[] = "? for menu \x80";
const char kPromptForMenu[] = "\r? for menu \x80";
const char kGoToPrompt[] = "\r---> Go to Record #? \x80";
const char kUndoRefusal[] = "\r*** Can't Undo when user is logged on...\x80";

// ---- commands ----

After Forward(UserlogSession& s);
After Backward(UserlogSession& s);
After ShowMenu(UserlogSession&) { return After::Menu; }
After Quit(UserlogSession& s);
After Undo(UserlogSession& s);
After ToggleReviewed(UserlogSession& s);
After ToggleDeleted(UserlogSession& s);
After GoTo(UserlogSession& s);
After NextUnreviewed(UserlogSession& s);
After ToggleKeep(UserlogSession& s);
After NextLevel(UserlogSession& s);
After ToggleFullAccess(UserlogSession& s);
After ToggleInvisible(UserlogSession& s);
After WhoIsOn(UserlogSession& s);
After TogglePublicAccount(UserlogSession& s);

struct Command {
    uint8_t key;
    After (*run)(UserlogSession&);
};

// Letters stand here in upper case because WaitCommandKey folds a key before looking it up. CR has
// no entry; the loop's functions test for it separately. The first match wins, so a second entry
// for a key would not be reached.
constexpr Command kCommands[] = {
    {';', Forward},
    {'-', Backward},
    {'?', ShowMenu},
    {'Q', Quit},
    {'M', ModifyField},
    {'U', Undo},
    {'R', ToggleReviewed},
    {'D', ToggleDeleted},
    {'G', GoTo},
    {'N', NextUnreviewed},
    {'S', SelectiveSearch},
    {'K', ToggleKeep},
    {'C', ResetNewsRead},
    {'#', ChangeCallerNumber},
    {'A', GangSetClear},
    {'L', NextLevel},
    {'O', MarkOldUsers},
    {'F', ToggleFullAccess},
    {'I', ToggleInvisible},
    {keys::kEsc, ShowMenu},
    {'T', ApplyTemplate},
    {'Z', ZeroStatistics},
    {'*', WhoIsOn},
    {'+', AddUser},
    {'P', TogglePublicAccount},
    {kCtrlL, ContinueSearch},
};
// Adding or removing a command means changing this count too.
static_assert(std::size(kCommands) == 26);

const Command* FindCommand(uint8_t key) {
    for (const Command& c : kCommands)
        if (c.key == key) return &c;
    return nullptr;
}

// Saves the buffer before a command leaves the record. If the commit fails, then is not run, so
// currentRecord still names the record that could not be written.
After CommitThen(UserlogSession& s, After (*then)(UserlogSession&)) {
    if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    return then(s);
}

After Forward(UserlogSession& s) {
    return CommitThen(s, [](UserlogSession& u) {
        DosResult<uint32_t> last = LastRecordNumber(u);
        if (!last) return Fail(u, last.Error());
        // Wraps at the end: with last record 9, 8 goes to 9 and 9 goes to 0. The >= also brings a
        // number beyond the last back to 0.
        u.state.currentRecord = u.state.currentRecord >= *last ? 0 : u.state.currentRecord + 1;
        return LoadCurrent(u, After::Record);
    });
}

After Backward(UserlogSession& s) {
    return CommitThen(s, [](UserlogSession& u) {
        DosResult<uint32_t> last = LastRecordNumber(u);
        if (!last) return Fail(u, last.Error());
        // The mirror of Forward: record 0 steps back to the last record, which also keeps the
        // subtraction from going below zero.
        u.state.currentRecord = u.state.currentRecord == 0 ? *last : u.state.currentRecord - 1;
        return LoadCurrent(u, After::Record);
    });
}

After GoTo(UserlogSession& s) {
    return CommitThen(s, [](UserlogSession& u) {
        PrintConst(u, kGoToPrompt);
        std::optional<uint32_t> number = ReadRecordNumber(u, NumberWidth::Bits32);
        // CR without a digit stays on the current record, although its changes have been committed
        // by now.
        if (!number) return After::Prompt;
        DosResult<uint32_t> last = LastRecordNumber(u);
        if (!last) return Fail(u, last.Error());
        // A number too large means the last record: 500 with last record 120 goes to 120.
        u.state.currentRecord = *number > *last ? *last : *number;
        return LoadCurrent(u, After::Record);
    });
}

After NextUnreviewed(UserlogSession& s) {
    return CommitThen(s, [](UserlogSession& u) {
        for (;;) {
            // Steps before looking, so the search starts behind the current record and repeated N
            // commands move on even while that record stays unreviewed.
            u.state.currentRecord += 1;
            // Past the last record LoadCurrent goes back to record 0 and the menu.
            if (u.state.currentRecord == 0) return LoadCurrent(u, After::Menu);
            After next = LoadCurrent(u, After::Record);
            // Anything but Record means that the load failed or ran past the end; going on would
            // search again from wherever LoadCurrent left currentRecord.
            if (next != After::Record) return next;
            if (!std::as_const(u.state.recordBuffer).View().Has(StatusFlag::Reviewed)) return After::Record;
        }
    });
}

After NextLevel(UserlogSession& s) {
    // Counts up and returns to 0 after level kDisplayLevels - 1. The record stays in the buffer,
    // so nothing needs committing here.
    s.state.displayLevel = static_cast<uint8_t>((s.state.displayLevel + 1) % kDisplayLevels);
    return After::Record;
}

After Quit(UserlogSession& s) {
    if (DosError error = CommitRecord(s); error != DosError::None) return Fail(s, error);
    return After::End;
}

After Undo(UserlogSession& s) {
    // For a logged-on user MarkChanged has committed the change at once, so the file no longer
    // holds the earlier record to return to.
    if (s.state.loggedOnLine != 0) {
        PrintConst(s, kUndoRefusal);
        return After::Prompt;
    }
    // Drops the pending change, so that no later commit takes the record for modified, and then
    // loads it afresh.
    s.state.recordModified = 0;
    return LoadCurrent(s, After::Record);
}

template <typename Flag>
After Toggle(UserlogSession& s, Flag flag) {
    // The sync comes first because it may replace the buffer with the caller's live copy; a flag
    // flipped before it would be lost, or flipped from an outdated value.
    SyncLiveCopy(s);
    UserRecordView record = s.Record();
    record.Set(flag, !record.Has(flag));
    return MarkChanged(s);
}

After ToggleReviewed(UserlogSession& s) { return Toggle(s, StatusFlag::Reviewed); }
After ToggleKeep(UserlogSession& s) { return Toggle(s, StatusFlag::Keep); }
After ToggleFullAccess(UserlogSession& s) { return Toggle(s, StatusFlag::FullAccess); }
After ToggleInvisible(UserlogSession& s) { return Toggle(s, ListFlag::Invisible); }

After ToggleDeleted(UserlogSession& s) {
    // Record 0 cannot be marked deleted; the check prints its own refusal, so only the prompt is
    // left to show.
    if (RefusedOnSysopRecord(s)) return After::Prompt;
    return Toggle(s, StatusFlag::Deleted);
}

After TogglePublicAccount(UserlogSession& s) {
    // P is in the key table for all variants, so it is turned away here where the menu does not
    // offer it; the record is just shown again.
    if (s.shared.layout.layoutVariant < kPublicAccountVariant) return After::Record;
    return Toggle(s, ListFlag::PublicAccount);
}

After WhoIsOn(UserlogSession& s) {
    ShowWhoIsOn(s);
    return After::Prompt;
}

// ---- the loop ----

// Takes CR and the command keys exactly as typed, so that a lower-case
// letter does not cut the output short. Keys are taken in the order they
// were typed: once one has been passed over, the later ones are left too,
// and the loop reads them all in order when the output is done.
bool CommandHook(IoSession& s, uint16_t key) {
    // An example: "q" and then "N" typed during output. The "q" is no table key and sets
    // keyPassedOver, so "N" is left as well; afterwards WaitCommandKey reads "q" first and folds
    // it to Q.
    if (s.output.keyPassedOver != 0) return false;
    auto c = static_cast<uint8_t>(key);
    // The high byte must be zero, since c keeps the low byte alone: a key of 0x4151 would
    // otherwise pass for "Q", 0x51.
    if ((key >> 8) == 0 && (key == keys::kCr || IsCommandKey(c))) {
        s.output.interruptKey = c;
        s.output.resumePoint = 1;
        return true;
    }
    s.output.keyPassedOver = 1;
    return false;
}

// The next key that is CR or a command, folded to upper case.
KeyCode WaitCommandKey(UserlogSession& s) {
    for (;;) {
        // Folding happens here and not in CommandHook, so "n" works at the prompt. Keys that are
        // neither CR nor a command are dropped without an echo.
        const uint8_t c = AsciiUpper(GetCharacter(s));
        if (c == keys::kCr || FindCommand(c) != nullptr) return c;
    }
}

void DrawMenu(UserlogSession& s) {
    ClearScreen(s);
    PrintConst(s, kTitle);
    PrintConst(s, kMenuTop);
    PrintConst(s, s.shared.layout.layoutVariant >= kPublicAccountVariant ? kMenuWithP : kMenuWithoutP);
    PrintConst(s, kMenuRest);
}

void DrawRecord(UserlogSession& s) {
    // Brings in the live copy first, so that the screen shows a logged-on user's present values.
    SyncLiveCopy(s);
    DrawRecordScreen(s);
    PrintConst(s, kForMenu);
}

// Hooked output, then the key that interrupted it or the next one typed.
KeyCode ShowAndWait(UserlogSession& s, void (*draw)(UserlogSession&)) {
    InstallOutputHook(s, CommandHook);
    // A key passed over during an earlier output would otherwise keep CommandHook from taking any
    // key during this one.
    s.output.keyPassedOver = 0;
    try {
        draw(s);
        EndHookedOutput(s);
    } catch (const OutputInterrupted& interrupted) {
        // The hook has already checked this key, so it goes straight to RunCommand without another
        // wait.
        return static_cast<KeyCode>(AsciiUpper(static_cast<char>(interrupted.key)));
    }
    return WaitCommandKey(s);
}

After RunCommand(UserlogSession& s, KeyCode key) {
    // CR is not echoed; it just draws the current record again.
    if (key == keys::kCr) return After::Record;
    const Command* command = FindCommand(static_cast<uint8_t>(key));
    if (command == nullptr) return After::Prompt;
    PrintChar(s, static_cast<uint8_t>(key));
    return command->run(s);
}

void CommandLoop(UserlogSession& s, After next) {
    for (;;) {
        KeyCode key = 0;
        switch (next) {
            case After::Record: key = ShowAndWait(s, DrawRecord); break;
            case After::Menu: key = ShowAndWait(s, DrawMenu); break;
            case After::Prompt:
                // This short prompt goes out without installing the hook; the key is read
                // afterwards.
                PrintConst(s, kPromptForMenu);
                key = WaitCommandKey(s);
                break;
            case After::End: return;
        }
        next = RunCommand(s, key);
    }
}

void ShowRefusal(UserlogSession& s, uint8_t holder) {
    PrintConst(s, kRefusalLead);
    // Three digits and then the tail; sizeof counts the tail's 0x00, which the loop below copies
    // along as the end of the text.
    uint8_t text[sizeof kRefusalTail + 3];
    FormatByte3(text, holder);
    for (size_t i = 0; i < sizeof kRefusalTail; ++i) text[3 + i] = static_cast<uint8_t>(kRefusalTail[i]);
    s.host.PrintHostText(text);
}

}  // namespace

bool IsCommandKey(uint8_t key) { return FindCommand(key) != nullptr; }

bool RunUserlogEditor(UserlogSession& s) {
    const uint8_t line = s.LineNumber();
    uint8_t& lock = s.shared.userlogEditLock;
    if (!ClaimLock(lock, line)) {
        ShowRefusal(s, static_cast<uint8_t>(lock - 1));
        return false;
    }
    uint8_t logLine[sizeof kLogLine];
    for (size_t i = 0; i < sizeof kLogLine; ++i) logLine[i] = static_cast<uint8_t>(kLogLine[i]);
    s.host.HostRequest(HostRequestCode::LogLine, 0, logLine);
    s.state.editorActive = 1;
    s.state.loadedRecord = kNoRecordLoaded;
    s.state.displayLevel = 0;
    s.state.currentRecord = 0;
    // A search is the run's own: Ctrl-L in a new run has none to continue.
    s.state.searchMode = 0;
    // The first load happens before the loop starts. If it fails, the loop gets the result of Fail
    // and ends without reading a key, and the clean-up below still runs.
    CommandLoop(s, LoadCurrent(s, After::Menu));
    // Quit and a failed access end alike, the record committed or given up.
    s.host.EndOutputHook();
    // No return stands between the claim and this release; one added there would leave the editor
    // held by this line.
    ReleaseLock(lock, line);
    s.state.editorActive = 0;
    return true;
}

}  // namespace kesto
