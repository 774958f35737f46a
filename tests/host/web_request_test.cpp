/*
 * Checks what the web side reads from a browser: the request head, the WebSocket handshake, the
 * origin, the caller's address behind a proxy and the size message. The parser tells a head that
 * is not yet complete from a bad one; the origin and address checks take a ready request, which
 * WithHeaders builds without the parser.
 */
#include "platform/host/web_request.h"

#include <gtest/gtest.h>

namespace kesto::host {
namespace {

TEST(WebRequest, ParsesARequestHeadAndTellsWhereItEnds) {
    const std::string text =
        "GET /ws?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8023\r\nUpgrade: WebSocket\r\n"
        "Connection: keep-alive, Upgrade\r\n\r\n\x81\x80";
    RequestParse parse = ParseHttpRequest(text);
    ASSERT_EQ(parse.status, ParseStatus::Done);
    EXPECT_EQ(parse.request.method, "GET");
    EXPECT_EQ(parse.request.target, "/ws?x=1");
    EXPECT_EQ(parse.request.Header("host"), "127.0.0.1:8023");
    // Header lists are split at commas and compared without regard to case, so "upgrade" is found
    // as the second entry of Connection.
    EXPECT_TRUE(parse.request.HeaderHasToken("connection", "upgrade"));
    EXPECT_TRUE(parse.request.HeaderHasToken("upgrade", "websocket"));
    EXPECT_FALSE(parse.request.HeaderHasToken("connection", "close"));
    // The last two bytes come after the empty line and belong to the WebSocket stream, so
    // headBytes must leave them out.
    EXPECT_EQ(parse.headBytes, text.size() - 2);
}

TEST(WebRequest, TellsIncompleteBadAndTooLargeHeads) {
    const std::string manyHeaders = [] {
        std::string s = "GET / HTTP/1.1\r\n";
        // Running up to and including the limit gives one header too many.
        for (size_t i = 0; i <= kMaxRequestHeaders; ++i) s += "X" + std::to_string(i) + ": y\r\n";
        return s + "\r\n";
    }();
    struct Row {
        const char* name;
        std::string text;
        ParseStatus status;
    };
    // A head past the byte limit without an end must be TooLarge, not Incomplete, or a reader
    // waiting for the rest would go on collecting bytes.
    const Row rows[] = {
        {"no empty line yet", "GET / HTTP/1.1\r\nHost: a\r\n", ParseStatus::Incomplete},
        {"nothing", "", ParseStatus::Incomplete},
        {"two words", "GET /\r\n\r\n", ParseStatus::Bad},
        {"four words", "GET / x HTTP/1.1\r\n\r\n", ParseStatus::Bad},
        {"not HTTP", "GET / SPDY/3\r\n\r\n", ParseStatus::Bad},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", ParseStatus::Bad},
        {"control byte in a value", "GET / HTTP/1.1\r\nHost: a\x01\r\n\r\n", ParseStatus::Bad},
        {"space in a header name", "GET / HTTP/1.1\r\nHo st: a\r\n\r\n", ParseStatus::Bad},
        {"a head without end beyond the limit", std::string(kMaxRequestHeadBytes + 1, 'a'), ParseStatus::TooLarge},
        {"too many headers", manyHeaders, ParseStatus::TooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseHttpRequest(row.text).status, row.status);
    }
}

TEST(WebRequest, AcceptKeyIsTheHandshakeOfTheProtocolsExample) {
    EXPECT_EQ(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

HttpRequest WithHeaders(std::vector<std::pair<std::string, std::string>> headers) {
    HttpRequest request;
    request.headers = std::move(headers);
    return request;
}

TEST(WebRequest, OriginMustBeThePagesOwnOrAConfiguredOne) {
    const std::vector<std::string> origins = {"https://bbs.example.org"};
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        bool allowed;
    };
    // The origin's host and port must equal the Host header, with http or https, since TLS may end
    // in front of the host. Port 9000 against 8023 is another origin. A configured origin matches
    // without regard to case.
    const Row rows[] = {
        {"the page's own", {{"host", "127.0.0.1:8023"}, {"origin", "http://127.0.0.1:8023"}}, true},
        {"own behind TLS", {{"host", "bbs.local"}, {"origin", "https://bbs.local"}}, true},
        {"configured", {{"host", "127.0.0.1:8023"}, {"origin", "https://BBS.example.org"}}, true},
        {"another site", {{"host", "127.0.0.1:8023"}, {"origin", "http://evil.example"}}, false},
        {"own host, other port", {{"host", "127.0.0.1:8023"}, {"origin", "http://127.0.0.1:9000"}}, false},
        {"no host header", {{"origin", "http://127.0.0.1:8023"}}, false},
        {"no origin: not a browser", {{"host", "127.0.0.1:8023"}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OriginAllowed(WithHeaders(row.headers), origins), row.allowed);
    }
}

TEST(WebRequest, ForwardedForIsBelievedOnlyFromTrustedProxies) {
    const std::vector<std::string> proxies = {"10.0.0.5"};
    // A proxy appends the address it saw, so the last entry counts. The list is used only when the
    // peer is a listed proxy, and a missing or blank one gives the peer's own address.
    const HttpRequest forwarded = WithHeaders({{"x-forwarded-for", "1.2.3.4, 203.0.113.9"}});
    EXPECT_EQ(CallerAddress("10.0.0.5", forwarded, proxies), "203.0.113.9");
    EXPECT_EQ(CallerAddress("10.0.0.6", forwarded, proxies), "10.0.0.6");
    EXPECT_EQ(CallerAddress("10.0.0.5", WithHeaders({}), proxies), "10.0.0.5");
    EXPECT_EQ(CallerAddress("10.0.0.5", WithHeaders({{"x-forwarded-for", " "}}), proxies), "10.0.0.5");
}

TEST(WebRequest, SizeMessageTakesTwoNumbersInRange) {
    auto size = ParseSizeMessage("size 132 50");
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->columns, 132);
    EXPECT_EQ(size->rows, 50);
    // Besides a wrong count of numbers, 0 and 1000 are out of range, and the keyword must be in
    // lower case.
    for (const char* bad : {"size 80", "size 0 25", "size 80 25 1", "size x 25", "size 1000 25", "SIZE 80 25"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseSizeMessage(bad).has_value());
    }
}

}  // namespace
}  // namespace kesto::host
