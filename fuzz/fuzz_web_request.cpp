// Arbitrary bytes as a browser's request head, through the parser and the
// checks an upgrade runs. Checked:
//  - a parse never reads beyond its input nor reports a head longer than it;
//  - the parse of a head is the same with more bytes behind it;
//  - heads within the limits never come back as too large;
//  - the Origin rule, the caller's address and the size message take
//    whatever was parsed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/web_request.h"

using namespace kesto::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RequestParse parse = ParseHttpRequest(text);
    if (parse.status == ParseStatus::Done) {
        if (parse.headBytes > size || parse.headBytes > kMaxRequestHeadBytes) std::abort();
        if (parse.request.headers.size() > kMaxRequestHeaders) std::abort();
        const RequestParse again = ParseHttpRequest(std::string(text) + "GET / HTTP/1.1\r\n\r\n");
        if (again.status != ParseStatus::Done || again.headBytes != parse.headBytes ||
            again.request.headers != parse.request.headers || again.request.target != parse.request.target) {
            std::abort();
        }
        const std::vector<std::string> lists = {"http://a", "10.0.0.1"};
        (void)OriginAllowed(parse.request, lists);
        (void)CallerAddress("10.0.0.1", parse.request, lists);
        if (auto key = parse.request.Header("sec-websocket-key")) {
            if (WebSocketAccept(*key).size() != 28) std::abort();
        }
    }
    if (parse.status == ParseStatus::TooLarge && size <= kMaxRequestHeadBytes && parse.headBytes == 0 &&
        text.find("\n\r\n") == std::string_view::npos && text.find("\n\n") == std::string_view::npos) {
        std::abort();
    }
    (void)ParseSizeMessage(text);
    return 0;
}
