/*
 * Starts a child program with a raw pseudo-terminal as its input and a pipe as its output, then
 * moves bytes without blocking and collects the exit status. Start is meant to be called once per
 * object; the descriptors it stores in members are closed by the destructor, also after a failed
 * start. Exited and Kill share status_, which, once set, means the child has been reaped.
 */
#include "platform/host/pty_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace kesto::host {

namespace {

std::string Failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

}  // namespace

PtyProcess::~PtyProcess() {
    Kill();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    if (output_ >= 0) close(output_);
}

std::string PtyProcess::Start(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0) return Failure("posix_openpt");
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0)
        return Failure("pseudo-terminal");
    int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return Failure(name);
    slave_ = slave;
    // Set before the fork, so the program finds the terminal raw from its first read.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return Failure("pipe");
    output_ = pipeFds[0];
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    const int outputWrite = pipeFds[1];
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);

    // Everything the child needs is made before fork: between fork and exec
    // a thread of a threaded process may only make plain system calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string dir = folder.string();

    pid_ = fork();
    if (pid_ < 0) {
        close(outputWrite);
        if (null >= 0) close(null);
        return Failure("fork");
    }
    if (pid_ == 0) {
        // A signal mask survives exec, so one inherited from the host's thread would leave signals
        // blocked in the program.
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        // Only the leader of a session without a terminal can take one as its controlling
        // terminal, so setsid has to come before TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(outputWrite, STDOUT_FILENO);
        dup2(null >= 0 ? null : slave, STDERR_FILENO);
        // The host's sockets and files stay with the host.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execvp(args[0], args.data());
        // Start has no part in a failure here and returns an empty text; the caller sees it
        // through Exited, as 127, or 126 for the folder.
        _exit(127);
    }
    // The pipe reports its end when no write end is open, so the host must give up its own copy.
    close(outputWrite);
    if (null >= 0) close(null);
    return {};
}

// The buffer must not be empty: a read of 0 bytes is taken for the end of the output, as is an
// error other than an interruption or no data yet.
size_t PtyProcess::Read(std::span<uint8_t> buffer) {
    while (!outputEnded_) {
        ssize_t n = read(output_, buffer.data(), buffer.size());
        if (n > 0) return static_cast<size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        outputEnded_ = true;
    }
    return 0;
}

size_t PtyProcess::Write(std::span<const uint8_t> bytes) {
    for (;;) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return 0;
    }
}

std::optional<int> PtyProcess::Exited() {
    // A child can be reaped once, so the status is kept and later calls return it without asking
    // again.
    if (status_ || pid_ <= 0) return status_;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = StatusOf(raw);
    return status_;
}

void PtyProcess::Kill() {
    // Exited comes first because the number of a reaped child may already belong to another
    // process, which the signal would then hit.
    if (pid_ <= 0 || Exited()) return;
    kill(pid_, SIGKILL);
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = -1;
}

}  // namespace kesto::host
