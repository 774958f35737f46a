/*
 * Runs the web side of the host from its poll loop. Listen loads the page into memory and opens
 * the socket; after that AddPollFds and HandlePoll take turns. An accepted connection waits in
 * pending_ until its request is complete, and is then either answered and dropped or upgraded and
 * moved to lines_, where its line's program uses it. Connections are removed only in HandlePoll,
 * at points where nothing refers to them any more, and the other methods count on that.
 */
#include "platform/host/web_server.h"

#include <fstream>
#include <sstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host/connection_service.h"
#include "platform/host/line_services.h"
#include "platform/host/listen_socket.h"

namespace kesto::host {

namespace {

// The files of the page: the path asked for, the file, its content type.
struct WebAsset {
    std::string_view path;
    std::string_view file;
    std::string_view type;
};

// The path is also the key into files_. Listen fails if one of these files cannot be read.
constexpr WebAsset kAssets[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/kesto.js", "kesto.js", "text/javascript; charset=utf-8"},
    {"/kesto.css", "kesto.css", "text/css; charset=utf-8"},
    {"/xterm.js", "xterm.js", "text/javascript; charset=utf-8"},
    {"/xterm.css", "xterm.css", "text/css; charset=utf-8"},
    {"/addon-fit.js", "addon-fit.js", "text/javascript; charset=utf-8"},
    {"/pc.ttf", "pc.ttf", "font/ttf"},
};

// What of a refused caller's Origin header the log shows.
constexpr size_t kLoggedOriginBytes = 100;

// The page may load only what this host serves.
constexpr char kSecurityHeaders[] =
    "Content-Security-Policy: default-src 'self'; connect-src 'self' ws: wss:; style-src 'self' 'unsafe-inline'\r\n"
    "X-Content-Type-Options: nosniff\r\nCache-Control: no-cache\r\n";

std::string Response(std::string_view status, std::string_view type, std::string_view body, bool head = false) {
    // Content-Length gives the body's size even when head leaves the body out, so HEAD gets the
    // same headers as GET. kSecurityHeaders ends with its own CRLF; the one added after it makes
    // the empty line that ends the head.
    std::string out = "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
                      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                      kSecurityHeaders + "\r\n";
    if (!head) out += body;
    return out;
}

std::string ErrorResponse(std::string_view status) {
    return Response(status, "text/plain; charset=utf-8", std::string(status) + "\n");
}

}  // namespace

WebServer::WebServer(Host& host, WebServerOptions options, LineProgram program)
    : host_(host), options_(std::move(options)), program_(std::move(program)) {}

WebServer::~WebServer() {
    if (listenFd_ >= 0) close(listenFd_);
}

// The files come first, so a missing one is reported before any port is opened. Only the file's
// bytes are stored; Answer puts the headers in front for each request.
std::string WebServer::Listen() {
    for (const WebAsset& asset : kAssets) {
        std::ifstream in(options_.root / asset.file, std::ios::binary);
        if (!in) return "the page's file " + (options_.root / asset.file).string() + " cannot be read";
        std::ostringstream body;
        body << in.rdbuf();
        files_[std::string(asset.path)] = body.str();
    }
    ListenSocket socket = OpenListenSocket(options_.address, options_.port);
    listenFd_ = socket.fd;
    port_ = socket.port;
    return socket.error;
}

size_t WebServer::UnauthenticatedFrom(const std::string& address) const {
    size_t count = 0;
    for (int line = 0; line < kMaxLines; ++line) {
        const HostLine& l = host_.Line(line);
        // A line whose call has ended does not count, even if its record still shows the address.
        if (l.peerAddress == address && !l.authenticated && host_.GetScheduler().IsRunning(line)) ++count;
    }
    return count;
}

int WebServer::FreeLine() const {
    for (int line = options_.firstLine; line <= options_.lastLine; ++line) {
        // Both tests are needed: a closed connection stays in lines_ until HandlePoll removes it,
        // and a line may be running a call that did not come through this server.
        if (lines_.count(line) == 0 && !host_.GetScheduler().IsRunning(line)) return line;
    }
    return -1;
}

void WebServer::Accept() {
    // One poll event may stand for several callers, so calls are taken until AcceptCall has no
    // more.
    for (;;) {
        AcceptedCall call = AcceptCall(listenFd_);
        if (call.fd < 0) return;
        if (pending_.size() >= options_.maxPendingRequests) {
            // A flood of connections that send nothing costs no more than this.
            close(call.fd);
            continue;
        }
        // The deadline is set once and covers both reading the request and sending its answer.
        pending_.push_back({std::make_unique<WebConnection>(call.fd, call.address, options_.maxQueuedBytes),
                            host_.GetScheduler().Now() + options_.requestTimeoutTicks});
    }
}

void WebServer::Answer(WebConnection& connection, const HttpRequest& request) {
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) return connection.Respond(ErrorResponse("405 Method Not Allowed"));
    std::string_view path = request.target;
    // The query is cut off: "/kesto.js?v=2" finds "/kesto.js". Without a '?' find gives npos and
    // the whole target stays.
    path = path.substr(0, path.find('?'));
    auto file = files_.find(std::string(path));
    if (file == files_.end()) return connection.Respond(ErrorResponse("404 Not Found"));
    // Looks up the content type; the keys of files_ come from this table and its paths differ, so
    // exactly one entry answers.
    for (const WebAsset& asset : kAssets) {
        if (asset.path == path) connection.Respond(Response("200 OK", asset.type, file->second, head));
    }
}

void WebServer::StartLine(int line, std::unique_ptr<WebConnection> connection, const std::string& address) {
    WebConnection* raw = connection.get();
    // lines_ must own the connection before the call starts, since the program keeps using raw.
    // The pointer stays good because HandlePoll erases the entry only once the line has stopped
    // running.
    lines_[line] = std::move(connection);
    host_.Log().Line(line, "web connection from " + address +
                               (address == raw->Peer() ? std::string() : " (through " + raw->Peer() + ")"));
    StartCallOnLine(host_, line, *raw, address, [this, raw](LineServices& services) { program_(services, *raw); });
    // Frames the browser sent behind its request are read at once.
    ServiceConnection(host_, line, *raw, POLLIN);
}

// Called for each poll event of a pending connection, so an incomplete request simply returns and
// is tried again when more arrives. The refusals all come before Upgrade, because after it the
// browser expects WebSocket frames and an HTTP error could no longer be sent.
void WebServer::ServiceRequest(Pending& pending) {
    WebConnection& connection = *pending.connection;
    if (connection.GetPhase() == WebConnection::Phase::Response) return connection.Flush();
    RequestParse parse = connection.ReadRequest();
    switch (parse.status) {
        case ParseStatus::Incomplete: return;
        case ParseStatus::Bad: return connection.Respond(ErrorResponse("400 Bad Request"));
        case ParseStatus::TooLarge: return connection.Respond(ErrorResponse("431 Request Header Fields Too Large"));
        case ParseStatus::Done: break;
    }
    const HttpRequest& request = parse.request;
    std::string_view path = request.target;
    if (path.substr(0, path.find('?')) != "/ws") return Answer(connection, request);
    // The view points into parse, which lives to the end of this method, so the key is still good
    // at Upgrade.
    const auto key = request.Header("sec-websocket-key");
    // An absent version header is an empty optional, which also differs from "13" and is refused.
    if (request.method != "GET" || !request.HeaderHasToken("upgrade", "websocket") ||
        !request.HeaderHasToken("connection", "upgrade") || request.Header("sec-websocket-version") != "13" || !key ||
        key->empty()) {
        return connection.Respond(ErrorResponse("400 Bad Request"));
    }
    if (!OriginAllowed(request, options_.origins)) {
        refusals_.Note(host_, "web call from " + connection.Peer() + " refused: its page is on another site, " +
                                  std::string(request.Header("origin").value_or("").substr(0, kLoggedOriginBytes)));
        return connection.Respond(ErrorResponse("403 Forbidden"));
    }
    const std::string address = CallerAddress(connection.Peer(), request, options_.trustedProxies);
    int line = FreeLine();
    if (line < 0) {
        refusals_.Note(host_, "all lines busy: refused a web caller from " + address);
        return connection.Respond(ErrorResponse("503 Service Unavailable"));
    }
    // The new call is not running yet and so not counted: with a limit of 3, three callers may be
    // waiting to log on and the fourth is refused.
    if (UnauthenticatedFrom(address) >= options_.unauthenticatedPerAddress) {
        refusals_.Note(host_, "web call from " + address + " refused: too many from there not yet logged on");
        return connection.Respond(ErrorResponse("429 Too Many Requests"));
    }
    connection.Upgrade(WebSocketAccept(*key));
    // Leaves pending.connection null; HandlePoll skips such an entry and erases it at the end of
    // its pass.
    StartLine(line, std::move(pending.connection), address);
}

void WebServer::AddPollFds(std::vector<pollfd>& fds) const {
    if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
    for (const Pending& pending : pending_) {
        // Never null here, as HandlePoll erases the entries that became lines before it returns.
        const WebConnection& c = *pending.connection;
        fds.push_back({c.Fd(), static_cast<short>(c.WantsWrite() ? POLLOUT : POLLIN), 0});
    }
    for (const auto& [line, connection] : lines_) {
        if (connection->Closed()) continue;
        // With no type-ahead room the bytes stay in the socket, which in time slows the sender. An
        // entry with events 0 is still worth adding, since poll reports errors and hang-ups
        // regardless.
        short events = connection->WantsRead() && host_.InputRoom(line) != 0 ? POLLIN : 0;
        if (connection->WantsWrite()) events = static_cast<short>(events | POLLOUT);
        fds.push_back({connection->Fd(), events, 0});
    }
}

void WebServer::HandlePoll(const std::vector<pollfd>& fds) {
    for (auto it = lines_.begin(); it != lines_.end();) {
        // Closed alone is not enough: the line's program may still be running and holds a
        // reference to the connection.
        if (it->second->Closed() && !host_.GetScheduler().IsRunning(it->first)) {
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.revents == 0) continue;
        if (fd.fd == listenFd_) {
            Accept();
            continue;
        }
        bool found = false;
        for (Pending& pending : pending_) {
            // An entry earlier in pending_ may have become a line in this same pass and is null
            // now.
            if (pending.connection && pending.connection->Fd() == fd.fd) {
                ServiceRequest(pending);
                found = true;
                break;
            }
        }
        // A request that just became a line is in lines_ under the same descriptor; without this
        // it would be served a second time for one event.
        if (found) continue;
        for (auto& [line, connection] : lines_) {
            if (connection->Fd() == fd.fd) {
                ServiceConnection(host_, line, *connection, fd.revents, connection->HasKeysWaiting());
                break;
            }
        }
    }
    // Keys of a long message wait for type-ahead room; while they move, the
    // loop comes round again at once.
    for (auto& [line, connection] : lines_) {
        if (!connection->HasKeysWaiting() || host_.InputRoom(line) == 0) continue;
        ServiceConnection(host_, line, *connection, 0, true);
        host_.GetScheduler().Notify();
    }
    // Requests that became lines, were answered, or took too long go.
    const Scheduler::Ticks now = host_.GetScheduler().Now();
    // Done last, because erasing moves the other entries while the loops above hold references to
    // them. A null connection became a line, a closed one is finished; with 1000 ticks allowed,
    // one accepted at 5000 goes at 6000.
    std::erase_if(pending_,
                  [now](const Pending& p) { return !p.connection || p.connection->Closed() || now >= p.deadline; });
}

}  // namespace kesto::host
