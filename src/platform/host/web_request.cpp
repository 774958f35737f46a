/*
 * Turns the raw bytes of a browser's first request into an HttpRequest and settles what a
 * WebSocket upgrade needs to know from it. ParseHttpRequest first finds the empty line that ends
 * the head, then cuts the head line by line and stores header names in lower case; the lookups
 * compare names exactly and rely on that. The functions keep no state between calls, so the same
 * bytes can be parsed again from the start once more have arrived.
 */
#include "platform/host/web_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include <nettle/base64.h>
#include <nettle/sha1.h>

namespace kesto::host {

namespace {

// Fixed by the WebSocket standard: the browser hashes its key with the same text, so a change here
// makes it refuse the handshake.
constexpr std::string_view kWebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast is needed because std::tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool IsToken(std::string_view text) {
    // An empty text is no token, so a header line that starts with its colon is Bad.
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
    });
}

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Tab passes, and so do bytes from 0x80 on.
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

// Splits off the next line, ended by CRLF (a bare LF is taken too).
std::string_view NextLine(std::string_view& rest) {
    // rest must hold an LF: without one, end + 1 wraps to 0, nothing is removed and a loop over
    // the lines never ends. ParseHttpRequest keeps to this by cutting its text just after an LF.
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

// The view returned points into headers, so it is good only while the request lives unchanged.
std::optional<std::string_view> HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

bool HttpRequest::HeaderHasToken(std::string_view name, std::string_view token) const {
    // Looks through every header of that name, since a list may be spread over several:
    // "keep-alive, Upgrade" holds the token "upgrade".
    for (const auto& [key, value] : headers) {
        if (key != name) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            if (Lower(Trim(rest.substr(0, comma))) == Lower(token)) return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

RequestParse ParseHttpRequest(std::string_view bytes) {
    RequestParse result;
    // Empty lines before the request line are allowed and skipped.
    size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    size_t end = bytes.find("\n\r\n", start);
    size_t endLength = 3;
    // The empty line that comes first ends the head, whichever form it has. npos is the largest
    // size_t, so bare < end also holds when no CRLF form was found.
    if (size_t bare = bytes.find("\n\n", start); bare != std::string_view::npos && bare < end) {
        end = bare;
        endLength = 2;
    }
    if (end == std::string_view::npos) {
        result.status = bytes.size() > kMaxRequestHeadBytes ? ParseStatus::TooLarge : ParseStatus::Incomplete;
        return result;
    }
    // Counted from the first byte, skipped empty lines included: "GET / HTTP/1.1\r\n\r\n" has end
    // at 15 and a head of 18 bytes.
    result.headBytes = end + endLength;
    if (result.headBytes > kMaxRequestHeadBytes) {
        result.status = ParseStatus::TooLarge;
        return result;
    }
    std::string_view rest = bytes.substr(start, end + 1 - start);
    std::string_view line = NextLine(rest);
    size_t space1 = line.find(' ');
    size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    // Set ahead, so that each plain return below reports Bad.
    result.status = ParseStatus::Bad;
    if (space2 == std::string_view::npos || line.find(' ', space2 + 1) != std::string_view::npos) return result;
    HttpRequest& request = result.request;
    request.method = std::string(line.substr(0, space1));
    request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
    request.version = std::string(line.substr(space2 + 1));
    if (!IsToken(request.method) || request.target.empty() || HasControl(request.target) ||
        (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")) {
        return result;
    }
    while (!rest.empty()) {
        line = NextLine(rest);
        size_t colon = line.find(':');
        // A space is not allowed in a name, so "Host : x" and a continuation line that begins with
        // a space are Bad.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return result;
        std::string_view value = Trim(line.substr(colon + 1));
        if (HasControl(value)) return result;
        // Checked before adding: 64 headers pass, the 65th ends the parse.
        if (request.headers.size() == kMaxRequestHeaders) {
            result.status = ParseStatus::TooLarge;
            return result;
        }
        request.headers.emplace_back(Lower(line.substr(0, colon)), std::string(value));
    }
    result.status = ParseStatus::Done;
    return result;
}

std::string WebSocketAccept(std::string_view key) {
    std::string text = std::string(key) + std::string(kWebSocketGuid);
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    char encoded[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE) + 1] = {};
    base64_encode_raw(encoded, sizeof digest, digest);
    // The 20 digest bytes make 28 characters; the length is given because base64_encode_raw writes
    // no terminating 0.
    return std::string(encoded, BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE));
}

bool OriginAllowed(const HttpRequest& request, std::span<const std::string> origins) {
    auto origin = request.Header("origin");
    if (!origin) return true;
    const std::string given = Lower(*origin);
    if (auto host = request.Header("host")) {
        // Host carries any port other than the default, as Origin does, so the two compare as
        // whole texts.
        const std::string own = Lower(*host);
        if (given == "http://" + own || given == "https://" + own) return true;
    }
    return std::any_of(origins.begin(), origins.end(), [&](const std::string& o) { return Lower(o) == given; });
}

std::string CallerAddress(std::string_view peerAddress, const HttpRequest& request,
                          std::span<const std::string> trustedProxies) {
    bool trusted = std::find(trustedProxies.begin(), trustedProxies.end(), peerAddress) != trustedProxies.end();
    auto forwarded = request.Header("x-forwarded-for");
    if (!trusted || !forwarded) return std::string(peerAddress);
    std::string_view list = *forwarded;
    // Without a comma rfind gives npos, and npos + 1 is 0, so the whole value is taken; "a, b"
    // gives "b".
    std::string_view last = Trim(list.substr(list.rfind(',') + 1));
    return last.empty() ? std::string(peerAddress) : std::string(last);
}

std::optional<WebWindowSize> ParseSizeMessage(std::string_view text) {
    constexpr std::string_view kPrefix = "size ";
    if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    text.remove_prefix(kPrefix.size());
    size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits, uint16_t& out) {
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        // All the digits must be used up: "size 80 25" gives 80 and 25, while a trailing space, a
        // second space between the numbers, 0 or 1000 gives nothing.
        return error == std::errc() && end == digits.data() + digits.size() && out > 0 && out <= 999;
    };
    WebWindowSize size;
    if (!number(text.substr(0, space), size.columns) || !number(text.substr(space + 1), size.rows)) {
        return std::nullopt;
    }
    return size;
}

}  // namespace kesto::host
