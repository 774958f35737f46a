/*
 * Serves the requests that LineServices::HostRequest passes on: one buffer argument carries text
 * in or out, and the return value tells whether the request was granted, refused or unknown.
 */
#include "platform/host/host_requests.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/host/line_services.h"
#include "platform/host/line_status.h"

namespace kesto::host {

namespace {

constexpr size_t kActivityLimit = 16;
constexpr uint16_t kUnknownRequest = 0xFFFF;
constexpr uint16_t kGranted = 0;
constexpr uint16_t kRefused = 1;

}  // namespace

const char* HostVersionText(uint8_t hostVersion) { return hostVersion >= 0xC3 ? "23" : "21"; }

uint16_t ServeHostRequest(LineServices& line, HostRequestCode code, uint8_t* buffer) {
    Host& host = line.GetHost();
    switch (code) {
        case HostRequestCode::ActivityText: {
            std::string& activity = line.Line().activity;
            activity.clear();
            // A null buffer skips the loop and so clears the activity, as an empty text does. A
            // text of 16 bytes or more is cut there and needs no end byte.
            for (size_t i = 0; buffer != nullptr && i < kActivityLimit && buffer[i] != 0; ++i)
                activity += static_cast<char>(buffer[i]);
            LineStatus(host.Memory(), host.Map()).SetActivity(line.Number(), activity);
            return kGranted;
        }
        case HostRequestCode::VersionText: {
            if (buffer == nullptr) return kRefused;
            const char* text = HostVersionText(host.Options().settings.hostVersion);
            // The end byte is copied too, so the buffer must have room for three bytes.
            std::memcpy(buffer, text, std::strlen(text) + 1);
            return kGranted;
        }
        default: return kUnknownRequest;
    }
}

}  // namespace kesto::host
