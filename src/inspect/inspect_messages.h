// The texts of FILES and MEMORY. A text ending in 0x00 (every plain literal)
// is shown as a line; the ones ending in 0x80 are prompts that leave the
// cursor after them.
#pragma once

namespace kesto::msg {

// FILES.
inline constexpr char kFilesHeading[] =
    "\x0C"
    "Files/Devices Currently Open (all users):\r";
inline constexpr char kFilesPrompt[] = "\r<Space> to update, <R> for repeat, any other key to exit . . . \x80";

// MEMORY: each label is 29 characters, its figure follows.
inline constexpr char kConfiguredFor[] = "System configured for \x80";
inline constexpr char kUsers[] = " users:  \x80";
inline constexpr char kPortsAndConsole[] = " ports + local console\r";
inline constexpr char kDosMemory[] = " DOS, buffers, and drivers = ";
inline constexpr char kSharedCodeMemory[] = "   VORN shared code memory = ";
inline constexpr char kLanguageTextMemory[] = "      Language text memory = ";
inline constexpr char kModuleCodeMemory[] = " Option Module code memory = ";
inline constexpr char kCommBufferMemory[] = "  Comm I/O handler buffers = ";
inline constexpr char kIndexTableMemory[] = "  Message base index table = ";
inline constexpr char kUserDataMemory[] = "     VORN User Data memory = ";
inline constexpr char kModuleUdataMemory[] = "Option Module UDATA memory = ";
inline constexpr char kConventionalTotal[] = "Total Conventional Memory  = ";
inline constexpr char kStackedCodeMemory[] = "  \"Stacked\" OM code memory = ";
inline constexpr char kExpandedTotal[] = "Total Expanded Memory      = ";
inline constexpr char kBytes[] = " bytes";
inline constexpr char kLineRange[] = " -> Line ";
inline constexpr char kTotalRule[] =
    "                             "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4";
// Shown without its first "\r" when option-module code is paged into
// expanded memory.
inline constexpr char kEmsHeading[] =
    "\r\r                     EMS Memory\r                     "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\r";

}  // namespace kesto::msg
