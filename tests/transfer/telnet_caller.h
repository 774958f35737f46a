// A telnet caller for end-to-end tests of the real host, built on libtelnet:
// it agrees to binary mode both ways, echo and suppress-go-ahead, refuses the
// rest, waits for texts with a deadline, and can hand its connection to a
// program (sz or rz) whose standard input and output it relays.
#pragma once

#include <chrono>
#include <cstddef>  // libtelnet.h uses size_t without including it
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libtelnet.h>

namespace kesto::testing {

class TelnetCaller {
public:
    // Refusing: binary mode is refused until AcceptBinary.
    enum class Binary : uint8_t { Accepted, Refused };
    explicit TelnetCaller(uint16_t port, Binary binary = Binary::Accepted);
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
    // ends; its exit status (-1 when it did not exit by itself). With Silent
    // or HangUp, once stopAfterBytes have passed either way the program is
    // ended and the caller goes silent or hangs up.
    enum class Stop : uint8_t { Never, Silent, HangUp };
    int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder, Stop stop = Stop::Never,
                   uint64_t stopAfterBytes = 0);

    void HangUp();
    // Agrees to binary mode when the host asks for it next.
    void AcceptBinary();
    bool BinaryBothWays() const { return binaryLocal_ && binaryRemote_; }
    // True once binary mode has been in force both ways at some moment.
    bool WasBinaryBothWays() const { return wasBinary_; }

private:
    static void OnEvent(telnet_t*, telnet_event_t* event, void* self);
    // Reads what the socket has within the timeout; false when it closed.
    bool Pump(std::chrono::milliseconds timeout);
    void WriteAll(const char* data, size_t size);

    int fd_ = -1;
    telnet_t* telnet_ = nullptr;
    // libtelnet reads the table it was given at every negotiation.
    telnet_telopt_t options_[4];
    std::string received_;
    std::string* sink_ = nullptr;  // while a program runs: its input
    bool binaryLocal_ = false;
    bool binaryRemote_ = false;
    bool wasBinary_ = false;
};

}  // namespace kesto::testing
