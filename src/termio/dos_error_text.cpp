#include "termio/dos_error_text.h"

#include "termio/host_text.h"
#include "termio/io_session.h"
#include "termio/keys.h"
#include "termio/output.h"

namespace kesto {

namespace {

// Indexed by the code; index 0 serves every code without a text of its own.
constexpr const char* kTexts[kHighestDosErrorCode + 1] = {
    "I/O Error Code xx",
    "Invalid Function Number",
    "File Not Found - xxxxxxxx.xxx ",
    "Path Not Found",
    "Too Many Open Files",
    "Access Denied",
    "Invalid Handle",
    "Memory Control Blocks Destroyed",
    "Insufficient Memory",
    "Invalid Memory Block Address",
    "Invalid Environment",
    "Invalid Format",
    "Invalid Access Code",
    "Invalid Data",
    "Dummy Entry",
    "Invalid Drive Was Specified",
    "Attempt to Remove Current Directory",
    "Not Same Device",
    "No More Files",
    "Disk Is Write-Protected",
    "Unknown Unit",
    "Drive Not Ready",
    "Unknown Command",
    "Data Error (CRC)",
    "Bad Request Structure Length",
    "Seek Error",
    "Unknown Media Type",
    "Sector Not Found",
    "Printer Out of Paper",
    "Write Fault",
    "Read Fault",
    "General Failure",
    "Sharing Violation",
    "Lock Violation",
    "Wrong Disk",
    "FCB Unavailable",
    "Sharing Buffer Overflow",
    "Write Error - Disk Full?",
};

constexpr size_t kNameField = 12;    // "xxxxxxxx.xxx"
constexpr size_t kNameFieldAt = 17;  // after "File Not Found - "

size_t CopyText(const char* text, uint8_t* out) {
    size_t n = 0;
    for (; text[n] != 0; ++n) out[n] = static_cast<uint8_t>(text[n]);
    out[n] = 0;
    return n;
}

}  // namespace

size_t DosErrorText(uint8_t code, const uint8_t* name, uint8_t* out) {
    if (code == 0 || code > kHighestDosErrorCode) {
        size_t n = CopyText(kTexts[0], out) - 2;  // at the "xx"
        // The code itself, in as many digits as it needs (at least two).
        if (code >= 100) out[n++] = static_cast<uint8_t>('0' + code / 100);
        out[n++] = static_cast<uint8_t>('0' + code / 10 % 10);
        out[n++] = static_cast<uint8_t>('0' + code % 10);
        out[n] = 0;
        return n;
    }
    size_t n = CopyText(kTexts[code], out);
    if (code == static_cast<uint8_t>(DosError::FileNotFound)) {
        bool ended = (name == nullptr);
        for (size_t i = 0; i < kNameField; ++i) {
            if (!ended && (name[i] == kMessageEnd || name[i] == kPromptEnd)) ended = true;
            out[kNameFieldAt + i] = ended ? ' ' : name[i];
        }
    }
    return n;
}

void ShowDosError(IoSession& s, uint8_t code, const uint8_t* name) {
    uint8_t text[kDosErrorTextSize];
    size_t n = DosErrorText(code, name, text);
    text[n] = kPromptEnd;  // a prompt: the name field's blanks stay
    PrintConst(s, "\r\r*** \x80");
    PrintData(s, text);
    PrintConst(s, "\r\r- Press Any Key -\x80");
}

void ShowDosErrorAndWait(IoSession& s, DosError code, const uint8_t* name) {
    ShowDosError(s, code, name);
    // One key, however many bytes the caller's terminal sends for it.
    GetKey(s);
}

}  // namespace kesto
