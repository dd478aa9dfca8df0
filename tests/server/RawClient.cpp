/*
 * Opens a blocking IPv4 connection over loopback and passes on bytes just as given, so a test can
 * leave a request unfinished. Everything hangs on the one descriptor: if connecting fails it is
 * -1, and then sending does nothing and reading reports a closed connection at once.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace blockfall::server::test {

RawClient::RawClient(unsigned short port, const char* from) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // The local port is left at 0, so the system picks a free one for the chosen address.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        fd = -1;
    }
}

RawClient::~RawClient() {
    if (fd >= 0) ::close(fd);
}

void RawClient::Send(std::string_view text) {
    while (fd >= 0 && !text.empty()) {
        // A send may take only part of the text, hence the loop. Without MSG_NOSIGNAL, writing to
        // a connection the server has closed would kill the test with SIGPIPE.
        const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::string RawClient::Read(std::chrono::milliseconds within, bool& closed, std::string_view until) {
    std::string received;
    closed = fd < 0;
    const auto giveUp = std::chrono::steady_clock::now() + within;
    while (!closed && (until.empty() || received.find(until) == std::string::npos)) {
        // At least one look, so that a zero wait still reads what is there.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        // Clamped because poll takes a negative timeout as no limit.
        if (::poll(&wait, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) break;
        char chunk[1024];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed.
        if (got <= 0) {
            closed = true;
        } else {
            received.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return received;
}

}  // namespace blockfall::server::test
