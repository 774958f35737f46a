/*
 * Collects encoded output in pending_ and writes it in batches, while Read waits for input and
 * decodes it into keys. Both send paths append and then go through Added, which flushes at the
 * threshold; Read flushes before it waits. A failed write sets failed_ for good, and later sends
 * return false. The terminal's earlier mode sits in file-level variables, since a signal handler
 * has no object to ask, so they hold the mode of one terminal at a time.
 */
#include "platform/term/stdio_terminal.h"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kesto::term {

namespace {

// The terminal's mode before raw mode, for the signal handler to restore.
struct termios savedMode;
// Stays -1 until raw mode has taken effect, so RestoreMode never applies a savedMode that was not
// filled in.
int savedFd = -1;

void RestoreMode() {
    if (savedFd >= 0) tcsetattr(savedFd, TCSANOW, &savedMode);
}

extern "C" void RestoreAndReraise(int signal) {
    RestoreMode();
    // The default action goes back first, so the raised signal ends the process as usual instead
    // of entering this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part: with 60 of 100 bytes taken, the next round offers the last
        // 40.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

StdioTerminal::StdioTerminal(int inputFd, int outputFd, Charset charset, ScreenClear clear)
    : inputFd_(inputFd), outputFd_(outputFd), charset_(charset), encoding_{.charset = charset, .clear = clear} {
    if (isatty(inputFd_) && tcgetattr(inputFd_, &savedMode) == 0) {
        struct termios raw = savedMode;
        cfmakeraw(&raw);
        // Keep output processing off too: the module sends its own CR and LF.
        if (tcsetattr(inputFd_, TCSANOW, &raw) == 0) {
            rawMode_ = true;
            savedFd = inputFd_;
            for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) std::signal(sig, RestoreAndReraise);
        }
    }
    // A closed pipe on the other side is the caller hanging up, not a crash.
    std::signal(SIGPIPE, SIG_IGN);
}

StdioTerminal::~StdioTerminal() {
    // Goes before the mode is restored, so the last output is written under the same raw settings
    // as the rest.
    Flush();
    if (rawMode_) {
        RestoreMode();
        savedFd = -1;
    }
}

bool StdioTerminal::Send(std::span<const uint8_t> bytes) {
    if (failed_) return false;
    AppendEncodedText(bytes, encoding_, pending_);
    return Added();
}

std::optional<bool> StdioTerminal::SendPrinted(const uint8_t* text, size_t limit, bool lineFeeds) {
    if (failed_) return false;
    if (!AppendPrintedText(text, limit, lineFeeds, encoding_, pending_)) return std::nullopt;
    return Added();
}

bool StdioTerminal::Added() {
    if (pending_.size() >= kTerminalFlushBytes) Flush();
    return !failed_;
}

std::optional<ScreenSize> StdioTerminal::KnownScreenSize() const {
    struct winsize size {};
    if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return ScreenSize{size.ws_col, size.ws_row};
}

void StdioTerminal::Flush() {
    if (pending_.empty() || failed_) return;
    failed_ = !WriteAll(outputFd_, pending_.data(), pending_.size());
    pending_.Clear();
}

bool StdioTerminal::Read(int timeoutMs, std::vector<uint8_t>& keys, int wakeFd) {
    // What was sent shows before the caller is waited for.
    Flush();
    struct pollfd fds[2] = {{inputFd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // A time-out, an interrupted wait or an event on wakeFd alone returns true with no keys added.
    if (ready <= 0 || fds[0].revents == 0) return true;
    uint8_t buffer[4096];
    ssize_t n = read(inputFd_, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    charset_.FromTerminal({buffer, static_cast<size_t>(n)}, keys);
    return true;
}

}  // namespace kesto::term
