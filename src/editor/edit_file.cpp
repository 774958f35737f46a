// EDIT: the file name and switches, the checks, loading the file into the
// text with its conversions, the editor, and saving or discarding. The text
// is saved into a replacement beside the file that takes its place only
// when the whole text is written, so a failed save leaves the old file.
#include <algorithm>
#include <cstring>

#include "editor/editor.h"
#include "editor/editor_messages.h"
#include "editor/text_editor.h"
#include "frame/dos_client.h"
#include "termio/common_messages.h"
#include "termio/dos_error_text.h"
#include "termio/keys.h"
#include "termio/output.h"
#include "termio/tool_entries.h"

namespace kesto {

namespace {

// Points into the argument text and copies nothing; no 0 follows the word, so the length must be
// used.
struct Word {
    const uint8_t* text = nullptr;
    size_t length = 0;
};

bool IsSeparator(uint8_t c) { return c == ' ' || c == '\t'; }

// The next blank-separated word of the arguments; a slash also starts one,
// so NAME/P is the name and /P.
Word NextWord(const uint8_t*& at) {
    while (*at != 0 && IsSeparator(*at)) ++at;
    Word word{at, 0};
    // Steps over a leading slash, which would otherwise end the word at once with length 0 and
    // look like the end of the arguments.
    if (*at == '/') ++at;
    while (*at != 0 && !IsSeparator(*at) && *at != '/') ++at;
    word.length = static_cast<size_t>(at - word.text);
    return word;
}

// Accepts a slash and exactly one letter in either case. Anything else gives 0, which changes no
// flag, so unknown switches are ignored.
uint8_t SwitchBit(const Word& word) {
    if (word.length != 2 || word.text[0] != '/') return 0;
    switch (AsciiUpper(word.text[1])) {
        case 'P': return kEditControlNotation;
        case 'W': return kEditHardWrap;
        default: return 0;
    }
}

// Compares byte for byte up to the first 0 or the full size, so case counts and a name filling the
// whole field needs no 0.
bool SameName(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < kEditFileNameSize; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// Whether a line other than this one, inside the module, edits the file.
bool CheckFileInUse(EditorSession& s) {
    const uint8_t own = s.LineNumber();
    const int highest = std::min<int>(s.HighestLine(), kMaxLines - 1);
    for (int line = 0; line <= highest; ++line) {
        if (line == own || s.shared.inModuleFlags[line] != 1) continue;
        // Another line's state can be reached only while its context is switched in. The own
        // context is put back before the result is used, so no return leaves the wrong line
        // current.
        const uint8_t* data = s.host.SwitchLineContext(static_cast<uint8_t>(line));
        const bool same = data != nullptr && SameName(s.links.stateIn(data)->editFileName, s.state.editFileName);
        s.host.SwitchLineContext(own);
        if (same) return true;
    }
    return false;
}

// The report, and the wait for the key it asks for.
void ShowError(EditorSession& s, DosError error) { ShowDosErrorAndWait(s, error, s.state.editFileName); }

enum class Loaded : uint8_t { Ready, Failed, NothingEdited };

// The caller's answer to the 0-byte question: true to drop them.
bool AgreeToDropNul(EditorSession& s) {
    PrintConst(s, editor_msg::kNulQuestion);
    for (;;) {
        // Other keys are ignored without an echo; only Y or N ends the wait.
        const uint8_t answer = AsciiUpper(CharacterOf(s.host.ReadKey()));
        if (answer != 'Y' && answer != 'N') continue;
        PrintChar(s, answer);
        return answer == 'Y';
    }
}

// Feeds the file to the loader one buffer at a time until the file ends or the loader asks to
// stop. Every problem found here has been reported by the time it returns.
Loaded ReadText(EditorSession& s, EditorWorkspace& w, uint16_t handle) {
    TextLoader loader{w.text};
    loader.dropNul = (s.state.commandFlags & kEditNulAgreed) != 0;
    for (;;) {
        DosResult<uint16_t> read = ReadHandle(s, handle, w.ioBuffer, kIoBufferSize);
        if (!read) {
            ShowError(s, read.Error());
            return Loaded::Failed;
        }
        if (*read == 0) break;
        bool stop = false;
        for (uint16_t i = 0; i < *read && !stop; ++i) {
            Feed fed = loader.Add(w.ioBuffer[i]);
            if (fed == Feed::NulByte) {
                // A refusal is the caller's choice and not an error: EditNamed returns true for
                // NothingEdited. After a yes the same byte is fed again, now with dropNul set, and
                // the flag spares further questions.
                if (!AgreeToDropNul(s)) return Loaded::NothingEdited;
                s.state.commandFlags |= kEditNulAgreed;
                loader.dropNul = true;
                fed = loader.Add(w.ioBuffer[i]);
            }
            if (fed == Feed::TooLarge) {
                PrintConst(s, editor_msg::kTooLarge);
                return Loaded::Failed;
            }
            stop = fed == Feed::Stop;
        }
        if (stop) break;
    }
    if (!loader.Finish()) {
        PrintConst(s, editor_msg::kTooLarge);
        return Loaded::Failed;
    }
    // Control characters found in the file switch on the same flag as /P, so SaveFile passes the
    // matching option when it writes the text back.
    if (loader.controlSeen) s.state.commandFlags |= kEditControlNotation;
    s.state.endsWithCtrlZ = loader.endsWithCtrlZ ? 1 : 0;
    return Loaded::Ready;
}

Loaded LoadFile(EditorSession& s, EditorWorkspace& w) {
    const uint8_t* path = s.state.editFileName;
    // Opening for writing as well means that a file which may not be changed is refused now, and
    // not after the caller has edited it.
    DosResult<uint16_t> opened = OpenFile(s, path, OpenAccess::ReadWrite);
    if (!opened && opened.Error() == DosError::FileNotFound) {
        // A missing file starts as one empty line. It is created and closed at once, which shows
        // early whether the path can be written; newFile lets EditLoaded delete it again if the
        // text is discarded.
        s.state.newFile = 1;
        w.text[0] = kLineBreak;
        w.text[1] = kEndMark;
        DosResult<uint16_t> created = CreateFile(s, path);
        if (!created) {
            ShowError(s, created.Error());
            return Loaded::Failed;
        }
        (void)CloseFile(s, *created);
        return Loaded::Ready;
    }
    if (!opened) {
        ShowError(s, opened.Error());
        return Loaded::Failed;
    }
    const uint16_t handle = *opened;
    // Failed is the starting value, so the branches that only report need not set it, and all of
    // them reach the one CloseFile below.
    Loaded loaded = Loaded::Failed;
    // Seeking to the end gives the size; the second seek is needed because reading would otherwise
    // begin at the end of the file.
    DosResult<uint32_t> size = SeekHandle(s, handle, SeekOrigin::End, 0);
    if (!size || *size > kTextSize) {
        PrintConst(s, editor_msg::kTooLarge);
    } else if (DosResult<uint32_t> start = SeekHandle(s, handle, SeekOrigin::Start, 0); !start) {
        ShowError(s, start.Error());
    } else {
        loaded = ReadText(s, w, handle);
    }
    (void)CloseFile(s, handle);
    return loaded;
}

// Writes the text's bytes to the open file.
class FileSink : public ByteSink {
public:
    // Borrows the buffer that ReadText used, so loading must be over before a sink is made.
    FileSink(EditorSession& s, EditorWorkspace& w, uint16_t handle) : ByteSink(w.ioBuffer), s_(s), handle_(handle) {}
    DosError error = DosError::None;

private:
    bool Write(std::span<const uint8_t> bytes) override {
        DosResult<uint16_t> written = WriteHandle(s_, handle_, bytes.data(), static_cast<uint16_t>(bytes.size()));
        if (!written) {
            error = written.Error();
        } else if (*written != bytes.size()) {
            error = DosError::DiskFull;
        }
        // The error stays set once it occurs, and SaveFile reads it after SaveText fails.
        return error == DosError::None;
    }

    EditorSession& s_;
    uint16_t handle_;
};

// Writes a replacement and commits it only after the whole text went out; on any error the
// replacement is discarded and the old file stays. Only the fallback for an older DOS writes the
// file itself.
bool SaveFile(EditorSession& s, EditorWorkspace& w, const Editor& editor) {
    const uint8_t* path = s.state.editFileName;
    DosResult<uint16_t> created = CreateReplacement(s, path);
    // Only InvalidFunction leads to the fallback. With any other error the flag stays true, so the
    // error is shown and the existing file is not overwritten.
    const bool replacement = created.Ok() || created.Error() != DosError::InvalidFunction;
    // A DOS that cannot replace a file in one step: the file is made anew.
    if (!replacement) created = CreateFile(s, path);
    if (!created) {
        ShowError(s, created.Error());
        return false;
    }
    const uint16_t handle = *created;
    // Lets AbortEditor discard the replacement if the session ends in the middle of the save.
    if (replacement) s.state.saveHandle = handle;
    // Changes the text in the workspace, so it has to come before SaveText reads it.
    if ((s.state.commandFlags & kEditHardWrap) != 0) HardWrap(w.text, w.lines, editor.EndOfText());
    FileSink sink(s, w, handle);
    const SaveOptions options{(s.state.commandFlags & kEditControlNotation) != 0, s.state.endsWithCtrlZ != 0};
    DosError error = SaveText(w.text, options, sink) ? DosError::None : sink.error;
    if (!replacement) {
        const DosError closed = CloseFile(s, handle);
        // Closing can fail too, but an earlier write error is the one to report.
        if (error == DosError::None) error = closed;
    } else if (error == DosError::None) {
        error = CommitReplacement(s, handle, path);
        if (error != DosError::None) (void)DiscardReplacement(s, handle, path);
    } else {
        (void)DiscardReplacement(s, handle, path);
    }
    // The handle is finished with on every path by now; left set, it would make AbortEditor
    // discard it a second time.
    s.state.saveHandle = 0;
    if (error == DosError::None) return true;
    ShowError(s, error);
    return false;
}

// Runs the editor on the loaded text and saves or discards it.
bool EditLoaded(EditorSession& s, EditorWorkspace& w) {
    Editor editor(s, w);
    switch (editor.Run()) {
        case EditorEnd::Failed: return false;
        case EditorEnd::Discard:
            // Removes the empty file that LoadFile made; a file that existed before is left alone.
            if (s.state.newFile != 0) (void)DeleteFile(s, s.state.editFileName);
            return true;
        case EditorEnd::Save: return SaveFile(s, w, editor);
    }
    return false;
}

// The full name is built straight into the line's state, because the device, access and in-use
// checks all read it there, and other lines compare against it. No file is touched until those
// checks have passed.
bool EditNamed(EditorSession& s, const uint8_t* arguments) {
    const uint8_t* at = arguments;
    const Word name = NextWord(at);
    if (name.length == 0) {
        PrintConst(s, msg::kMissingParameters);
        return false;
    }
    uint8_t typed[kEditFileNameSize * 2];
    // A longer name is cut to fit the buffer with its closing 0.
    const size_t length = std::min(name.length, sizeof typed - 1);
    std::memcpy(typed, name.text, length);
    typed[length] = 0;
    s.state.newFile = 0;
    s.state.endsWithCtrlZ = 0;
    if (!s.links.buildPath(s, typed, s.state.editFileName)) return false;
    if (s.links.isDevice(s.state.editFileName)) {
        PrintConst(s, editor_msg::kDevice);
        return false;
    }
    // Switches only add to the flags the command came with, and a word of length 0 marks the end
    // of the arguments.
    for (Word word = NextWord(at); word.length != 0; word = NextWord(at)) s.state.commandFlags |= SwitchBit(word);
    // With kEditFromOptData set the test of where the file lies is skipped; a caller's own command
    // does not get past it.
    if ((s.state.commandFlags & kEditFromOptData) == 0 && !s.links.confined(s, s.state.editFileName)) {
        PrintConst(s, msg::kAccessDenied);
        return false;
    }
    if (CheckFileInUse(s)) {
        PrintConst(s, editor_msg::kInUse);
        return false;
    }
    EditorWorkspace w{};
    switch (LoadFile(s, w)) {
        case Loaded::Failed: return false;
        case Loaded::NothingEdited: return true;
        case Loaded::Ready: return EditLoaded(s, w);
    }
    return false;
}

}  // namespace

// The name is cleared whatever the outcome, so a line still in the module no longer counts as
// editing the file in CheckFileInUse.
bool EditFile(EditorSession& s, uint8_t commandFlags, const uint8_t* arguments) {
    s.state.commandFlags = commandFlags;
    const bool done = EditNamed(s, arguments);
    std::memset(s.state.editFileName, 0, sizeof s.state.editFileName);
    return done;
}

// The discard needs the name as well as the handle, so the name is cleared last. With no save
// under way the handle is 0 and only the name goes.
void AbortEditor(EditorSession& s) {
    if (s.state.saveHandle != 0) (void)DiscardReplacement(s, s.state.saveHandle, s.state.editFileName);
    s.state.saveHandle = 0;
    std::memset(s.state.editFileName, 0, sizeof s.state.editFileName);
}

}  // namespace kesto
