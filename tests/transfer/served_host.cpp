/*
 * Prepares a data directory with the kesto binary's own init, edits its configuration, then spawns
 * the binary as a server and learns its port from the first line it writes to standard error. The
 * constructor reports failure by leaving the port at 0, so a test has to look at Running before it
 * calls. The destructor stops the process and waits for it.
 */
#include "transfer/served_host.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace kesto::testing {

namespace fs = std::filesystem;

namespace {

std::string Binary() {
    const char* binary = std::getenv("KESTO_BINARY");
    return binary != nullptr ? binary : "kesto";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ServedHost::ServedHost(const std::vector<ConfigEdit>& edits) : data_(root_.Path() / "data") {
    fs::create_directories(HostTemp());
    fs::create_directories(CallerFolder());
    std::string init = "'" + Binary() + "' init '" + data_.string() + "' --password " + kSysopPassword +
                       " --system-password " + kSystemPassword + " >/dev/null </dev/null";
    // Leaves pid_ at -1 and port_ at 0, so Running is false and the destructor has nothing to
    // stop.
    if (std::system(init.c_str()) != 0) return;
    fs::path config = data_ / "kesto.toml";
    std::string text = ReadFile(config);
    for (const ConfigEdit& edit : edits) {
        // The line ends on both sides make this match whole lines: an edit of "x = 6" leaves "x =
        // 60" alone. A line that is not found changes nothing.
        const std::string line = "\n" + edit.line + "\n";
        if (size_t at = text.find(line); at != std::string::npos)
            text.replace(at, line.size(), "\n" + edit.replacement + "\n");
    }
    std::ofstream(config, std::ios::binary) << text;

    const fs::path errors = root_.Path() / "serve.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string binary = Binary();
    std::string data = data_.string();
    std::vector<std::string> argv{binary,     "serve",       "--data",  data, "--no-console",
                                  "--listen", "127.0.0.1:0", "--lines", "4", "--ssh-listen", ""};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // This TMPDIR is for the child alone; the inherited one is skipped below so that the name does
    // not occur twice.
    std::vector<std::string> env{"TMPDIR=" + HostTemp().string()};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    // Pointers are taken once env is complete, since a growing vector moves its strings.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    // The first line names the port: "... (telnet 127.0.0.1 PORT) ...".
    std::string first;
    // Up to 200 waits of 50 ms, about 10 seconds. Looking for the line end keeps a half-written
    // port number from being read.
    for (int tries = 0; tries < 200 && first.find('\n') == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first = ReadFile(errors);
    }
    const std::string marker = "(telnet 127.0.0.1 ";
    if (size_t at = first.find(marker); at != std::string::npos)
        port_ = static_cast<uint16_t>(std::atoi(first.c_str() + at + marker.size()));
}

ServedHost::~ServedHost() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits before root_ is destroyed, so the host is no longer writing there when the folder
    // goes.
    waitpid(pid_, &status, 0);
}

std::string ServedHost::Log() const { return ReadFile(data_ / "kesto.log"); }

}  // namespace kesto::testing
