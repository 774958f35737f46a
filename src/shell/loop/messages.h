// The shell's fixed messages. A text ending in 0x00 (every plain literal) is
// shown as a line; the ones ending in 0x80 are prompts that leave the cursor
// after them.
#pragma once

namespace kesto::msg {

inline constexpr char kInvalidCommand[] = "Invalid or Unsupported Command\r";
inline constexpr char kAccessDenied[] = "Access Denied!\r";
inline constexpr char kInvalidDrive[] = "Invalid drive specification\r";
inline constexpr char kDriveNotReady[] = "Drive not ready!\r";
inline constexpr char kInvalidDirectory[] = "Invalid Directory\r";
inline constexpr char kInvalidParameter[] = "Invalid parameter\r";
inline constexpr char kInvalidParameterCount[] = "Invalid number of parameters\r";
inline constexpr char kMissingParameters[] = "Missing parameter(s)";
inline constexpr char kFileNotFound[] = "File not found\r";
// A prompt; the full path follows as a line.
inline constexpr char kFileNotFoundDash[] = "File not found - " "\x80";
inline constexpr char kDuplicateOrNotFound[] = "Duplicate file name or File not found\r";
inline constexpr char kRenameOtherDrive[] = "Cannot rename a file to a different drive\r";
inline constexpr char kCannotCreateDirectory[] = "Unable to create directory\r";
inline constexpr char kCannotRemoveDirectory[] =
    "Invalid path, not directory,\ror directory not empty\r";
inline constexpr char kCopyOntoItself[] = "File cannot be copied onto itself\r";
inline constexpr char kDeviceIllegalOnline[] =
    "Device other than CON:, LPTn: or PRN: illegal online\r";
inline constexpr char kDeviceIllegalInput[] = "Device other than CON: illegal as input\r";
inline constexpr char kBinaryDeviceRead[] = "Cannot do binary reads from a device\r";
inline constexpr char kPrinterNotAvailable[] = "Printer Not Available\r";
inline constexpr char kPrinterWriteError[] =
    "Write error device not ready!\rAbort, Retry, or Fail? " "\x80";
inline constexpr char kDeviceNotEditable[] = "Devices cannot be edited!";
inline constexpr char kFileInUse[] = "File in use by another!";
inline constexpr char kDeviceNamesInvalid[] = "Device names not valid!";
inline constexpr char kSyntaxError[] = "Syntax error";
inline constexpr char kLabelNotFound[] = "Label not found\r";
inline constexpr char kInvalidTime[] = "Invalid time";
inline constexpr char kInvalidDate[] = "Invalid date";
inline constexpr char kInvalidHostType[] = "Invalid VORN type value!";
inline constexpr char kBreak[] = "^C\r";

}  // namespace kesto::msg
