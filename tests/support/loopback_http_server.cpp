#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace test_support {

namespace {

using namespace std::chrono_literals;

// Every wait is sliced so that a stopping server is noticed within this long.
constexpr int slice_ms = 50;
constexpr auto longest_request_wait = 5s;
constexpr std::size_t longest_request = 16 * 1024;

// Binds to port 0 so that the kernel picks a free port, then reads the choice back and hands it
// out in host byte order. The caller owns the returned descriptor; if binding or reading back
// fails, it is closed here before the throw.
int loopback_socket(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error{"socket() failed"};
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error{"bind() on 127.0.0.1 failed"};
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The value of a header, lower-case name given; empty when absent.
std::string header(std::string const& block, std::string const& name) {
    std::size_t at = 0;
    // The first line break ends the request line, so the search begins with the first header. A
    // skipped line leaves at on its start, and the next search finds that line's own end.
    while ((at = block.find("\r\n", at)) != std::string::npos) {
        at += 2;
        std::size_t colon = block.find(':', at);
        std::size_t end = block.find("\r\n", at);
        if (colon == std::string::npos || colon > end) continue;
        std::string key = block.substr(at, colon - at);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key != name) continue;
        std::size_t value = block.find_first_not_of(' ', colon + 1);
        return block.substr(value, end - value);
    }
    return {};
}

// The reply in answer() cuts off the first nine characters, the protocol and a space, to make its
// body text, so a new status must keep that prefix. Codes without a case become 400.
std::string status_line(int code) {
    switch (code) {
        case 200: return "HTTP/1.1 200 OK\r\n";
        case 206: return "HTTP/1.1 206 Partial Content\r\n";
        case 302: return "HTTP/1.1 302 Found\r\n";
        case 403: return "HTTP/1.1 403 Forbidden\r\n";
        case 404: return "HTTP/1.1 404 Not Found\r\n";
        case 416: return "HTTP/1.1 416 Range Not Satisfiable\r\n";
        default: return "HTTP/1.1 400 Bad Request\r\n";
    }
}

}  // namespace

// The acceptor starts last, when the port and the listening socket are ready for it. A throw from
// here skips the destructor, so a failed listen() closes the socket itself.
loopback_http_server::loopback_http_server(std::filesystem::path folder) : folder_{std::move(folder)} {
    listener_ = loopback_socket(port_);
    if (::listen(listener_, 16) != 0) {
        ::close(listener_);
        throw std::runtime_error{"listen() failed"};
    }
    acceptor_ = std::thread{[this] { accept_loop(); }};
}

// Raises the flag before joining, since the acceptor ends only once it sees it. The listener is
// closed last because the acceptor polls it until then.
loopback_http_server::~loopback_http_server() {
    stopping_ = true;
    acceptor_.join();
    // No connection is added once the acceptor has ended.
    for (auto& connection : connections_) connection.join();
    ::close(listener_);
}

std::string loopback_http_server::url(std::string const& name) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

// Stores behaviour_ last: answer() reads it before the offset and the pause, so a thread that sees
// the new behaviour also finds the values set with it.
void loopback_http_server::set_behaviour(behaviour what, std::uint64_t offset, std::chrono::milliseconds pause) {
    offset_ = offset;
    pause_ms_ = pause.count();
    behaviour_ = what;
}

void loopback_http_server::forbid(std::string const& name) {
    std::lock_guard lock{mutex_};
    forbidden_.insert(name);
}

std::vector<std::string> loopback_http_server::requests() const {
    std::lock_guard lock{mutex_};
    return requests_;
}

std::uint16_t loopback_http_server::closed_port() {
    std::uint16_t port = 0;
    ::close(loopback_socket(port));  // bound, never listened on, and closed again
    return port;
}

// Polls in slices so that stopping_ is seen even when nobody connects. Threads of finished
// connections stay in connections_ until the destructor joins them and so count towards the limit;
// from connection 257 on, each is closed unanswered.
void loopback_http_server::accept_loop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, slice_ms) <= 0) continue;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        std::lock_guard lock{mutex_};
        if (connections_.size() >= most_connections) {
            ::close(connection);
            continue;
        }
        connections_.emplace_back([this, connection] {
            answer(connection);
            ::close(connection);
        });
    }
}

// Sends everything, or returns false on stopping or on a lost connection. A send may take only
// part of the data, so the pointer and size move on by what went out; a full send buffer leads to
// a short poll and another try.
bool loopback_http_server::send_all(int connection, char const* data, std::size_t size) {
    while (size > 0) {
        if (stopping_) return false;
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE,
        // which by default ends the test process.
        ssize_t sent = ::send(connection, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            pollfd waiting{connection, POLLOUT, 0};
            ::poll(&waiting, 1, slice_ms);
            continue;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Holds the connection open and silent until the server stops or the client leaves. Incoming bytes
// are read and dropped: left in the socket, they would make each poll return at once and hide the
// client's close behind them.
void loopback_http_server::wait_until_stopped(int connection) {
    char discard[512];
    while (!stopping_) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, slice_ms) <= 0) continue;
        ssize_t got = ::recv(connection, discard, sizeof discard, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return;  // the client went away
    }
}

void loopback_http_server::answer(int connection) {
    // The request's header block, within bounds of size and time.
    std::string request;
    auto give_up = std::chrono::steady_clock::now() + longest_request_wait;
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (stopping_ || request.size() > longest_request || std::chrono::steady_clock::now() > give_up) return;
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, slice_ms) <= 0) continue;
        char buffer[2048];
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got == 0) return;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // Keeps the line break of the last header, which header() needs to find the end of its value,
    // and drops the blank line and what follows.
    request.resize(request.find("\r\n\r\n") + 2);
    {
        std::lock_guard lock{mutex_};
        requests_.push_back(request);
    }
    behaviour what = behaviour_;
    if (what == behaviour::never_answer) {
        wait_until_stopped(connection);
        return;
    }

    // "GET /name HTTP/1.1"
    std::size_t first_space = request.find(' ');
    // For GET /clip.mp4 HTTP/1.1 the spaces are at 3 and 13, so the name is the 8 characters from
    // 5 on, without the slash. With a space missing the name is empty, which the file check below
    // turns into a 404.
    std::size_t second_space = request.find(' ', first_space + 1);
    std::string method = request.substr(0, first_space);
    std::string name = first_space == std::string::npos || second_space == std::string::npos
                           ? std::string{}
                           : request.substr(first_space + 2, second_space - first_space - 2);
    auto reply = [&](int code) {
        std::string body = status_line(code).substr(9);
        std::string head = status_line(code) + "Content-Length: " + std::to_string(body.size()) +
                           "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
        send_all(connection, head.data(), head.size()) && send_all(connection, body.data(), body.size());
    };
    if (what == behaviour::redirect_loop) {
        std::string head =
            status_line(302) + "Location: /" + name + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send_all(connection, head.data(), head.size());
        return;
    }
    bool forbidden;
    {
        std::lock_guard lock{mutex_};
        forbidden = forbidden_.count(name) > 0;
    }
    if (forbidden) return reply(403);
    std::filesystem::path file = folder_ / name;
    std::error_code error;
    // The error_code overload makes a missing file give false instead of throwing on this thread,
    // where an uncaught exception would end the process.
    if ((method != "GET" && method != "HEAD") || name.empty() || name.find("..") != std::string::npos ||
        name.find('/') != std::string::npos || !std::filesystem::is_regular_file(file, error))
        return reply(404);

    std::uint64_t size = std::filesystem::file_size(file, error);
    std::uint64_t from = 0, to = size ? size - 1 : 0;
    bool ranged = false;
    std::string range = header(request, "range");
    // Of a 1000-byte file, bytes=200-299 gives a length of 100, and bytes=200- keeps to at 999 and
    // gives 800. An end past the file is lowered to the last byte. A start that is not a number,
    // or lies at or past the size, gets 416.
    if (range.rfind("bytes=", 0) == 0) {
        std::string bytes = range.substr(6);
        std::size_t dash = bytes.find('-');
        try {
            from = std::stoull(bytes.substr(0, dash));
            if (dash != std::string::npos && dash + 1 < bytes.size())
                to = std::min<std::uint64_t>(to, std::stoull(bytes.substr(dash + 1)));
            ranged = true;
        } catch (std::exception const&) {
            return reply(416);
        }
        if (from >= size) return reply(416);
    }
    std::uint64_t length = size ? to - from + 1 : 0;
    // Pages are served as a web server serves them; everything else as bytes.
    char const* type = file.extension() == ".html" ? "text/html; charset=utf-8" : "application/octet-stream";
    std::string head = status_line(ranged ? 206 : 200) + "Content-Type: " + type + "\r\n" +
                       "Accept-Ranges: bytes\r\nContent-Length: " + std::to_string(length) + "\r\n";
    if (ranged)
        head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(size) +
                "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!send_all(connection, head.data(), head.size()) || method == "HEAD") return;

    std::uint64_t stop_at = to + 1;
    // The offset counts from the start of the file, not of the range, and the headers still
    // promise the whole length. With 1000 bytes, an offset of 600 and bytes=500-, the head says
    // 500 but only bytes 500 to 599 go out.
    if (what == behaviour::cut_after || what == behaviour::stall_after)
        stop_at = std::min<std::uint64_t>(stop_at, offset_);
    std::ifstream input{file, std::ios::binary};
    input.seekg(static_cast<std::streamoff>(from));
    char buffer[16 * 1024];
    // Without a pause to make, pause_at is stop_at, which the loop body never sees. An offset at
    // or before the start of the range makes no pause either.
    std::uint64_t pause_at = what == behaviour::pause_after && offset_ > from ? offset_.load() : stop_at;
    std::uint64_t trickle_from = what == behaviour::trickle_after ? std::max<std::uint64_t>(offset_, from) : stop_at;
    for (std::uint64_t at = from; at < stop_at;) {
        // True at most once, since the rest of this pass sends at least one byte and moves beyond
        // pause_at.
        if (at == pause_at) {
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds{pause_ms_.load()};
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds{slice_ms});
            if (stopping_) return;
        }
        if (at >= trickle_from) {
            auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds{pause_ms_.load()};
            while (!stopping_ && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds{std::min<std::int64_t>(slice_ms, pause_ms_)});
            if (stopping_) return;
            char byte;
            if (!input.read(&byte, 1) || !send_all(connection, &byte, 1)) return;
            ++at;
            continue;
        }
        std::uint64_t until = at < pause_at ? std::min(pause_at, stop_at) : std::min(trickle_from, stop_at);
        auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, until - at));
        if (!input.read(buffer, static_cast<std::streamsize>(chunk))) return;
        if (!send_all(connection, buffer, chunk)) return;
        at += chunk;
    }
    if (what == behaviour::stall_after) wait_until_stopped(connection);
}

}  // namespace test_support
