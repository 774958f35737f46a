/*
 * Appends printed text to spool files and keeps track of which line holds which printer. Serve and
 * Set take the mutex, and the private methods count on it being held. Open records the line and a
 * file descriptor under the printer number, Print finds the printer again by the line, and Close
 * frees the entry.
 */
#include "platform/host/printers.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/memory/ascii.h"

namespace kesto::host {

namespace {

constexpr uint8_t kHighestPrinter = 4;

// Goes on after a short or interrupted write. On failure the part already written stays in the
// spool.
bool WriteAll(int fd, const uint8_t* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t put = write(fd, data + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

Printers::Printers(PrinterSettings settings) : settings_(std::move(settings)) {}

Printers::~Printers() {
    for (Held& held : held_)
        if (held.fd >= 0) close(held.fd);
}

std::optional<PrinterPort> Printers::PortOf(uint8_t number) const {
    if (number < 1 || number > kHighestPrinter) return std::nullopt;
    // For the other cases the number is the enum value itself, since Prn is 0: number 2 gives
    // Lpt2.
    if (number == 1 && !settings_[static_cast<size_t>(PrinterPort::Lpt1)].spool) return PrinterPort::Prn;
    return static_cast<PrinterPort>(number);
}

bool Printers::Serve(int line, PrinterOp op, uint8_t number, const uint8_t* text) {
    std::lock_guard lock(mutex_);
    switch (op) {
        case PrinterOp::Open: return Open(line, number);
        case PrinterOp::Print: return Print(line, text);
        case PrinterOp::Close: Close(line); return true;
    }
    return false;
}

void Printers::Set(PrinterPort port, PrinterSetting setting) {
    std::lock_guard lock(mutex_);
    settings_[static_cast<size_t>(port)] = std::move(setting);
}

// Opening a printer the line already holds succeeds and keeps its descriptor. Opening another
// gives up the held one first, even if the new spool then cannot be opened.
bool Printers::Open(int line, uint8_t number) {
    std::optional<PrinterPort> port = PortOf(number);
    if (!port) return false;
    const PrinterSetting& setting = settings_[static_cast<size_t>(*port)];
    if (!setting.spool) return false;
    Held& held = held_[number];
    if (held.line == line) return true;
    if (held.line >= 0) return false;  // another line's job is printing
    // A line holds one printer at a time.
    Close(line);
    // The error is not looked at: if the folder could not be made, the open below fails.
    std::error_code ec;
    std::filesystem::create_directories(setting.spool->parent_path(), ec);
    int fd = open(setting.spool->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return false;
    held = Held{line, fd};
    return true;
}

bool Printers::Print(int line, const uint8_t* text) {
    for (uint8_t number = 1; number <= kHighestPrinter; ++number) {
        Held& held = held_[number];
        if (held.line != line) continue;
        std::optional<PrinterPort> port = PortOf(number);
        if (!port) return false;
        const PrinterSetting& setting = settings_[static_cast<size_t>(*port)];
        if (setting.fault) return false;
        size_t length = TextLength(text);
        struct stat spool {};
        // A text that would pass the limit is refused whole: with a limit of 1000 and 990 bytes in
        // the spool, 10 more fit and 11 do not. The size is read anew for each text, so an emptied
        // spool takes text again without being reopened.
        if (setting.limitBytes != 0 &&
            (fstat(held.fd, &spool) != 0 || static_cast<uint64_t>(spool.st_size) + length > setting.limitBytes)) {
            return false;
        }
        return WriteAll(held.fd, text, length);
    }
    return false;
}

void Printers::Close(int line) {
    for (Held& held : held_) {
        if (held.line != line) continue;
        if (held.fd >= 0) close(held.fd);
        held = Held{};
    }
}

}  // namespace kesto::host
