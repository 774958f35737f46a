// The editor's own texts, exactly as the caller sees them; those it shares
// with the shell are in termio/common_messages.h.
#pragma once

namespace kesto::editor_msg {

inline constexpr char kDevice[] = "Devices cannot be edited!";
inline constexpr char kInUse[] = "File in use by another!";
inline constexpr char kTooLarge[] = "File is too large to edit";
// Start prints this one when the frame is already on the screen, hence the form feed in front.
inline constexpr char kTooLargeOnScreen[] = "\fFile is too large to edit";
inline constexpr char kNeedsAnsi[] = "Sorry, ANSI terminal emulation is required for the editor!";
// Carries its own closing 0x80, the same byte Flush puts behind the text it hands to the host.
inline constexpr char kNulQuestion[] =
    "\rNULL byte encountered, file is possibly binary type.\r"
    "Remove NULL bytes from file and proceed with edit (Y/N)? \x80";
inline constexpr char kSaveQuestion[] = "Would you like to save this file (Yes/No/Resume)? ";
inline constexpr char kSearchFor[] = "Search For? ";
// This and the next two questions place themselves on rows 4, 5 and 6, below row 3, where
// PromptArea leaves the cursor for the first one.
inline constexpr char kReplaceWith[] = "\x1b[4;1HReplace With? ";
inline constexpr char kCaseSensitive[] = "\x1b[5;1HCase Sensitive (Y/N)? ";
inline constexpr char kFromStart[] = "\x1b[6;1HStart from Beginning of File (Y/N)? ";
inline constexpr char kHelpFile[] = "KESTO.HLP";

inline constexpr char kModeLabel[] = "Mode: ";
// Both words must have the same length, nine characters, because ShowModes writes one over the
// other without erasing.
inline constexpr char kInsertWord[] = "Insert   ";
inline constexpr char kOverwriteWord[] = "Overwrite";
// Ends open: DrawFrame puts the mode that Ctrl-V would switch to right behind it.
inline constexpr char kHelpBar[] = "<Esc>=Exit  Ctrl-Z=Help  Ctrl-V=";
inline constexpr char kLineLabel[] = "Line: ";

}  // namespace kesto::editor_msg
