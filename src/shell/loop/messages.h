// The shell's texts: its fixed messages, the banner and HELP's frame, and
// the pieces of the commands' reports. A text ending in 0x00 (every plain
// literal) is shown as a line; the ones ending in 0x80 are prompts that
// leave the cursor after them.
#pragma once

#include "termio/common_messages.h"

namespace kesto::msg {

inline constexpr char kInvalidCommand[] = "Invalid or Unsupported Command\r";
inline constexpr char kInvalidDrive[] = "Invalid drive specification\r";
inline constexpr char kDriveNotReady[] = "Drive not ready!\r";
inline constexpr char kInvalidDirectory[] = "Invalid Directory\r";
inline constexpr char kInvalidParameter[] = "Invalid parameter\r";
inline constexpr char kInvalidParameterCount[] = "Invalid number of parameters\r";
inline constexpr char kFileNotFound[] = "File not found\r";
// A prompt; the full path follows as a line.
inline constexpr char kFileNotFoundDash[] =
    "File not found - "
    "\x80";
inline constexpr char kDuplicateOrNotFound[] = "Duplicate file name or File not found\r";
inline constexpr char kRenameOtherDrive[] = "Cannot rename a file to a different drive\r";
inline constexpr char kCannotCreateDirectory[] = "Unable to create directory\r";
inline constexpr char kCannotRemoveDirectory[] = "Invalid path, not directory,\ror directory not empty\r";
inline constexpr char kCopyOntoItself[] = "File cannot be copied onto itself\r";
// A prompt; the skipped path follows as a line.
inline constexpr char kSkippedDestination[] = "Destination skipped as a source - \x80";
// After the count of files copied.
inline constexpr char kFilesCopied[] = " File(s) copied";
inline constexpr char kDeviceIllegalOnline[] = "Device other than CON:, LPTn: or PRN: illegal online\r";
inline constexpr char kDeviceIllegalInput[] = "Device other than CON: illegal as input\r";
inline constexpr char kBinaryDeviceRead[] = "Cannot do binary reads from a device\r";
inline constexpr char kPrinterNotAvailable[] = "Printer Not Available\r";
inline constexpr char kPrinterWriteError[] =
    "Write error device not ready!\rAbort, Retry, or Fail? "
    "\x80";
inline constexpr char kDeviceNamesInvalid[] = "Device names not valid!";
inline constexpr char kSyntaxError[] = "Syntax error";
inline constexpr char kLabelNotFound[] = "Label not found\r";
inline constexpr char kInvalidTime[] = "Invalid time";
inline constexpr char kInvalidDate[] = "Invalid date";
inline constexpr char kInvalidHostType[] = "Invalid VORN type value!";
inline constexpr char kBreak[] = "^C\r";

// The banner and HELP's frame.
inline constexpr char kBanner[] =
    "VORN Online Restricted DOS Emulator Version 1.2a...\r"
    "Type EXIT to return to VORN (? for HELP)\r";
inline constexpr char kHelpHeading[] = "\rCommands supported under this DOS emulator are:\r";
inline constexpr char kHelpFooter[] = "\rType EXIT to return to VORN...";

// CONSOLE
inline constexpr char kConsoleNeedsGraphics[] = "IBM graphics characters must be enabled to use remote console!";
inline constexpr char kConsoleNeedsAnsi[] = "ANSI terminal emulation must be enabled to use remote console!";

// DIR
inline constexpr char kVolumeInDrive[] = "\r Volume in drive \x80";
inline constexpr char kVolumeIs[] = " is \x80";
inline constexpr char kVolumeNoLabel[] = " has no label";
inline constexpr char kDirectoryOf[] = " Directory of  \x80";
inline constexpr char kStrikeAKey[] = "Strike a key when ready . . . \x80";
inline constexpr char kFourSpaces[] = "    \x80";
inline constexpr char kFilesCount[] = " File(s)  \x80";
inline constexpr char kBytesFree[] = " bytes free";

// FIND, and TYPE's pages
inline constexpr char kSearching[] = "Find File - Searching...";
inline constexpr char kEntryIndent[] = "        \x80";
inline constexpr char kWideIndent[] = "   \x80";
inline constexpr char kMore[] = "-more- \x80";

// DEL
inline constexpr char kAreYouSure[] = "Are you sure(Y/N)? \x80";
inline constexpr char kDeleteQuestion[] = " ... Delete(Y/N)? \x80";
inline constexpr char kFilesDeleted[] = " File(s) deleted";

// VER
inline constexpr char kVersionOldHost[] = "\rVORN Online DOS Emulator Version 1.21\rRunning on VORN Version 2.2\x80";
inline constexpr char kVersionNewHost[] = "\rVORN Online DOS Emulator Version 1.21\rRunning on VORN Version 2.3\x80";
inline constexpr char kDosVersion[] = ", DOS Version \x80";
// PROMPT's $V
inline constexpr char kPromptVersion[] = "KESTO Version 1.2";

// Batch files
inline constexpr char kTerminateQuestion[] = "\rTerminate batch file (Y/N)? \x80";
inline constexpr char kCtrlCShown[] = "^C\x80";

// TIME and DATE
inline constexpr char kCurrentTime[] = "Current time is \x80";
inline constexpr char kEnterNewTime[] = "Enter new time: \x80";
inline constexpr char kCurrentDate[] = "Current date is \x80";
// The question's "mm-dd-yy" is replaced by the country's date order.
inline constexpr char kEnterNewDate[] = "Enter new date (mm-dd-yy): ";

// OPTDATA
inline constexpr char kInvalidSwitch[] =
    "An invalid OPTDATA switch was specified!\r\rPress any key to continue ... \x80";
inline constexpr char kLevelConflict[] =
    "The /D, /L, /R and /S switches cannot be used simultaneously!\r\r"
    "Press any key to continue ... \x80";
inline constexpr char kNoHomeDir[] = "The home directory does not exist!\r\rPress any key to continue ... \x80";
inline constexpr char kNoEditFile[] = "No edit filename specified!\r\rPress any key to continue ...\x80";

}  // namespace kesto::msg
