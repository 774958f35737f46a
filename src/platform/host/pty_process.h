// A program run on a pseudo-terminal of its own: the terminal (its slave
// side, set raw so no byte is translated) is its controlling terminal and
// standard input; the host writes to the master side. Its standard output
// is a pipe: programs that flush their terminal as they end (lrzsz does)
// would throw away, on a pseudo-terminal, the last bytes they wrote, which
// the master had not read yet. Standard error goes nowhere. The host's ends
// are non-blocking; the process is ended when the object goes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kesto::host {

class PtyProcess {
public:
    PtyProcess() = default;
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Starts argv[0], looked up in PATH, in the given folder. An error
    // text, empty when it runs.
    std::string Start(const std::vector<std::string>& argv, const std::filesystem::path& folder);

    int MasterFd() const { return master_; }
    int OutputFd() const { return output_; }

    // What the program wrote, as much as fits; 0 when there is nothing now.
    size_t Read(std::span<uint8_t> buffer);
    // True once the program's output has ended and all of it is read.
    bool OutputEnded() const { return outputEnded_; }
    // How much of bytes the terminal took now (0 when its buffer is full).
    size_t Write(std::span<const uint8_t> bytes);

    // The exit status once the program has ended, without waiting for it;
    // -1 for a program ended by a signal.
    std::optional<int> Exited();
    // Ends the program at once if it still runs, and reaps it.
    void Kill();

private:
    int master_ = -1;
    int slave_ = -1;
    int output_ = -1;
    bool outputEnded_ = false;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace kesto::host
