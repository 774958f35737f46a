// The host's own front end on a line: the caller logs on with a userlog name
// and password, then picks entries from the menu; an entry starts the module
// with its OPTDATA text, runs a host function, or logs the caller off.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/line_services.h"
#include "platform/host/line_status.h"
#include "platform/host/logon_guard.h"
#include "platform/host/new_user.h"
#include "platform/host/userlog_store.h"
#include "platform/host/window_size.h"

namespace kesto::host {

struct MenuItem {
    char key = 0;  // upper case
    std::string title;
    uint8_t minPriv = 0;
    std::string optData;
    bool requireSystemPassword = false;  // asked on remote lines
    bool remoteOnly = false;
    std::optional<uint16_t> hostFunction;
    bool logoff = false;
};

struct FrontEndOptions {
    std::vector<MenuItem> menu;
    std::string systemPasswordHash;     // empty: entries that require it are refused
    uint32_t logonTimeoutTicks = 6000;  // the whole logon
    int logonTries = 3;
    int systemPasswordTries = 3;  // per call; then the call ends
    // A remote caller who presses no key for this long is warned, then hung
    // up; 0: never.
    uint32_t idleTimeoutTicks = 60000;
    LogonGuardPolicy guard;
    // "NEW" at "Name:" makes an account with these defaults.
    bool newUsers = false;
    NewUserDefaults newUserDefaults;
    // Stops the whole host; offered on the local console after a log-off.
    std::function<void()> stopHost;
};

class FrontEnd {
public:
    FrontEnd(UserlogStore& userlog, LineStatus& status, FrontEndOptions options);

    // A remote caller: logon, then the menu until logoff. Throws LineDropped
    // when the caller goes. A caller whose transport has already
    // authenticated him as a record skips the Name: and Password: prompts.
    void ServeRemote(LineServices& line, std::optional<uint32_t> authenticated = std::nullopt);
    // The local console: the SYSOP is on without a password.
    void ServeConsole(LineServices& line);
    // The failed-logon rule, for other kinds of line that check passwords.
    LogonGuard& Guard() { return guard_; }

private:
    std::optional<uint32_t> LogOn(LineServices& line);
    void LogonTimedOut(LineServices& line);
    std::optional<uint32_t> NewCaller(LineServices& line, const std::function<std::string(size_t, bool)>& read);
    void TakeCaller(LineServices& line, uint32_t record);
    void MenuLoop(LineServices& line);
    void ShowMenu(LineServices& line, uint8_t priv) const;
    bool Visible(const MenuItem& item, int line, uint8_t priv) const;
    bool CheckSystemPassword(LineServices& line);
    void LogOff(LineServices& line);
    // Writes the line's live copy back to the userlog.
    void ReturnCaller(Host& host, int line);

    UserlogStore& userlog_;
    LineStatus& status_;
    FrontEndOptions options_;
    LogonGuard guard_;
};

}  // namespace kesto::host
