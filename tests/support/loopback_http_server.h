#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// A small HTTP/1.1 file server on 127.0.0.1 and an ephemeral port, for tests that play media over a
// connection. It serves the files of one folder by name (.html files as web pages, the rest as
// bytes), with byte ranges (206) and 404 for names it does not have, and can misbehave on purpose.
// Every connection is answered on a thread of its own (at most `most_connections` over its life); all
// of them end and are joined when the server is destroyed.
class loopback_http_server {
public:
    enum class behaviour {
        serve,          // answers every request
        never_answer,   // accepts connections and says nothing
        cut_after,      // sends the body up to a byte offset of the file, then closes the connection
        stall_after,    // sends the body up to a byte offset of the file, then keeps the connection silent
        pause_after,    // sends the body up to a byte offset of the file, is silent for a while, then sends the rest
        trickle_after,  // sends the body up to a byte offset of the file, then one byte each pause
        redirect_loop,  // answers every request with a redirect to the same name
    };

    static constexpr std::size_t most_connections = 256;

    explicit loopback_http_server(std::filesystem::path folder);
    loopback_http_server(loopback_http_server const&) = delete;
    loopback_http_server& operator=(loopback_http_server const&) = delete;
    ~loopback_http_server();

    std::uint16_t port() const noexcept { return port_; }
    // "http://127.0.0.1:<port>/<name>"
    std::string url(std::string const& name) const;

    // `offset`: where cut_after, stall_after, pause_after and trickle_after stop sending at full
    // speed; `pause`: how long pause_after is silent, and trickle_after between bytes.
    void set_behaviour(behaviour what, std::uint64_t offset = 0,
                       std::chrono::milliseconds pause = std::chrono::milliseconds{0});
    // Requests for this name are answered 403.
    void forbid(std::string const& name);

    // The header block (request line and headers) of every request received so far.
    std::vector<std::string> requests() const;

    // A loopback port that nothing listens on: connecting to it is refused.
    static std::uint16_t closed_port();

private:
    void accept_loop();
    void answer(int connection);
    bool send_all(int connection, char const* data, std::size_t size);
    void wait_until_stopped(int connection);

    std::filesystem::path folder_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<behaviour> behaviour_{behaviour::serve};
    std::atomic<std::uint64_t> offset_{0};
    std::atomic<std::int64_t> pause_ms_{0};

    mutable std::mutex mutex_;
    std::set<std::string> forbidden_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace test_support
