#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace blockfall::server::test {

// A bare TCP client for what the game's HTTP client never does: send half
// a request, or nothing, and hold the connection.
class RawClient {
public:
    // Connects to 127.0.0.1:port from the loopback address from (any of
    // 127.0.0.0/8), so that one test can play several client addresses.
    RawClient(unsigned short port, const char* from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd >= 0; }
    void Send(std::string_view text);

    // What the server sends until it closes the connection, `within` has
    // passed or (when not empty) the text holds `until`; closed tells
    // whether the server closed.
    std::string Read(std::chrono::milliseconds within, bool& closed, std::string_view until = {});

private:
    int fd = -1;
};

}  // namespace blockfall::server::test
