// A telnet caller for end-to-end tests of the real host, built on libtelnet:
// it agrees to binary mode both ways, echo and suppress-go-ahead, refuses the
// rest, waits for texts with a deadline, and can hand its connection to a
// program (sz or rz) whose standard input and output it relays.
#pragma once

#include <chrono>
#include <cstddef>  // libtelnet.h uses size_t without including it
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libtelnet.h>

namespace kesto::testing {

class TelnetCaller {
public:
    explicit TelnetCaller(uint16_t port);
    ~TelnetCaller();
    TelnetCaller(const TelnetCaller&) = delete;
    TelnetCaller& operator=(const TelnetCaller&) = delete;

    // Waits until text has arrived and returns what arrived up to its end
    // (that much is then taken); nullopt when the deadline passes first.
    std::optional<std::string> Expect(std::string_view text,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Send(std::string_view text);
    // Logs on and picks a menu entry; the system password is given when asked.
    bool LogOn(const std::string& name, const std::string& password);

    // Runs the program in folder with the connection as its terminal until it
    // ends; its exit status. stopAfterBytes: the caller goes silent (Silent)
    // or hangs up (HangUp) once that many bytes have come from the host.
    enum class Stop : uint8_t { Never, Silent, HangUp };
    int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder, Stop stop = Stop::Never,
                   uint64_t stopAfterBytes = 0);

    // Called with each piece of data from the host while Expect waits.
    bool Closed() const { return fd_ < 0; }
    void HangUp();
    bool BinaryBothWays() const { return binaryLocal_ && binaryRemote_; }

private:
    static void OnEvent(telnet_t*, telnet_event_t* event, void* self);
    // Reads what the socket has within the timeout; false when it closed.
    bool Pump(std::chrono::milliseconds timeout);
    void WriteAll(const char* data, size_t size);

    int fd_ = -1;
    telnet_t* telnet_ = nullptr;
    std::string received_;
    std::string* sink_ = nullptr;  // while a program runs: its input
    bool binaryLocal_ = false;
    bool binaryRemote_ = false;
};

}  // namespace kesto::testing
