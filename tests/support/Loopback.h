#pragma once
// A listening TCP socket on a free loopback port, for tests that play the
// server themselves, and a port that refuses every connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

struct LoopbackListener {
    int socket = -1;
    int port = 0;  // 0 when it could not listen

    // A socket bound but not listening holds its port, so nothing else can
    // start answering there, while every connection to it is refused.
    enum class Mode { Listen, Refuse };

    explicit LoopbackListener(Mode mode = Mode::Listen) {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(socket, reinterpret_cast<sockaddr*>(&address), size) == 0 && (mode == Mode::Refuse || listen(socket, 16) == 0) &&
            getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { Close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Also wakes a thread blocked in accept().
    void Close() {
        if (socket < 0) return;
        shutdown(socket, SHUT_RDWR);
        close(socket);
        socket = -1;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
};
