// The shell's own texts beyond the fixed messages of shell/messages.h. Plain
// literals end in 0x00 and are shown as lines; those ending in 0x80 are
// prompts that leave the cursor after them.
#pragma once

namespace kesto::text {

// The \r inside breaks the banner into two lines. Adjacent literals join into one text, so each
// piece needs its own \r where a line is to end.
inline constexpr char kBanner[] =
    "VORN Online Restricted DOS Emulator Version 1.2a...\r"
    "Type EXIT to return to VORN (? for HELP)\r";
inline constexpr char kHelpHeading[] = "\rCommands supported under this DOS emulator are:\r";
inline constexpr char kHelpFooter[] = "\rType EXIT to return to VORN...";

inline constexpr char kConsoleNeedsGraphics[] =
    "IBM graphics characters must be enabled to use remote console!";
inline constexpr char kConsoleNeedsAnsi[] =
    "ANSI terminal emulation must be enabled to use remote console!";

// DIR
inline constexpr char kVolumeInDrive[] = "\r Volume in drive \x80";
// A hex escape takes in every hex digit after it, so \x80 has to stay last in its literal: a
// letter from A to F behind it would change the byte.
inline constexpr char kVolumeIs[] = " is \x80";
// Reads on from the drive prompt as kVolumeIs does, but ends in 0x00 because nothing follows it on
// the line.
inline constexpr char kVolumeNoLabel[] = " has no label";
inline constexpr char kDirectoryOf[] = " Directory of  \x80";
inline constexpr char kStrikeAKey[] = "Strike a key when ready . . . \x80";
// Ends as a prompt so that the blanks stay and the next text starts right behind them.
inline constexpr char kFourSpaces[] = "    \x80";
inline constexpr char kFilesCount[] = " File(s)  \x80";
inline constexpr char kBytesFree[] = " bytes free";

// DEL
inline constexpr char kAreYouSure[] = "Are you sure(Y/N)? \x80";
// The leading blank and dots let the question read on from text already on the line, where
// kAreYouSure stands by itself.
inline constexpr char kDeleteQuestion[] = " ... Delete(Y/N)? \x80";
inline constexpr char kFilesDeleted[] = " File(s) deleted";

// VER
inline constexpr char kVersionOldHost[] =
    "\rVORN Online DOS Emulator Version 1.21\rRunning on VORN Version 2.2\x80";
// Differs from kVersionOldHost only in the host version, 2.3 against 2.2. Both leave the cursor on
// the last line for kDosVersion, whose comma continues the sentence.
inline constexpr char kVersionNewHost[] =
    "\rVORN Online DOS Emulator Version 1.21\rRunning on VORN Version 2.3\x80";
inline constexpr char kDosVersion[] = ", DOS Version \x80";

// TIME and DATE
inline constexpr char kCurrentTime[] = "Current time is \x80";
inline constexpr char kEnterNewTime[] = "Enter new time: \x80";
inline constexpr char kCurrentDate[] = "Current date is \x80";

// OPTDATA
inline constexpr char kInvalidSwitch[] =
    "An invalid OPTDATA switch was specified!\r\rPress any key to continue ... \x80";
inline constexpr char kLevelConflict[] =
    "The /D, /L, /R and /S switches cannot be used simultaneously!\r\r"
    "Press any key to continue ... \x80";
inline constexpr char kNoEditFile[] = "No edit filename specified!\r\rPress any key to continue ...\x80";

}  // namespace kesto::text
