// The HTTP side of the browser lines: one request parsed from what arrived,
// the WebSocket handshake's accept key, the Origin rule and the caller's
// address behind a reverse proxy. Pure functions, so tests and the fuzzer
// call them directly.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesto::host {

// A request head: what arrives before the first empty line. Longer heads and
// more header lines than these are refused, so a flood costs bounded memory.
inline constexpr size_t kMaxRequestHeadBytes = 8 * 1024;
inline constexpr size_t kMaxRequestHeaders = 64;

struct HttpRequest {
    std::string method;
    std::string target;
    std::string version;                                       // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

    // The first header of that (lower-case) name, or nothing.
    std::optional<std::string_view> Header(std::string_view name) const;
    // True when a comma-separated header holds the token, in any case.
    bool HeaderHasToken(std::string_view name, std::string_view token) const;
};

enum class ParseStatus { Incomplete, Done, Bad, TooLarge };

struct RequestParse {
    ParseStatus status = ParseStatus::Incomplete;
    HttpRequest request;   // when Done
    size_t headBytes = 0;  // when Done: the bytes the head took, with its empty line
};

// Parses the head at the start of bytes; Incomplete until its empty line is in.
RequestParse ParseHttpRequest(std::string_view bytes);

// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string WebSocketAccept(std::string_view key);

// Whether a WebSocket upgrade may open a line. A browser always sends Origin;
// it must be the page's own (the Host header, over http or https) or one of
// the configured origins. A request without Origin is no browser's, so no
// other site can be riding on a visitor's browser with it.
bool OriginAllowed(const HttpRequest& request, std::span<const std::string> origins);

// The caller's address: the peer's, or when the peer is a trusted proxy, the
// last address its X-Forwarded-For names (the one that proxy saw).
std::string CallerAddress(std::string_view peerAddress, const HttpRequest& request,
                          std::span<const std::string> trustedProxies);

// The window size in a control message "size COLUMNS ROWS", or nothing.
struct WebWindowSize {
    uint16_t columns = 0;
    uint16_t rows = 0;
};
std::optional<WebWindowSize> ParseSizeMessage(std::string_view text);

}  // namespace kesto::host
