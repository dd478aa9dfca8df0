/*
 * Runs a small HTTP server on a background thread so a test can script replies and inspect what a
 * client sent. Connections are handled one at a time: the request is read whole, its body stored,
 * the answer computed from the request line, and the connection closed. The stored bodies are
 * shared with the test's thread under a mutex.
 */
#pragma once
// A best-time server played by the test itself, on a loopback port.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Loopback.h"

// Answers every request with one fixed status and body (or what `answer`
// gives for the request line, "GET /run/3 HTTP/1.1"), and keeps the request
// bodies.
class AnsweringServer {
public:
    using Answer = std::function<std::pair<int, std::string>(const std::string& requestLine)>;
    AnsweringServer(int status, std::string body)
        : answer([status, body](const std::string&) { return std::make_pair(status, body); }) {
        // Started in the constructor body, when every member that Serve uses has been constructed.
        worker = std::thread([this] { Serve(); });
    }
    explicit AnsweringServer(Answer answer) : answer(std::move(answer)) {
        worker = std::thread([this] { Serve(); });
    }
    ~AnsweringServer() {
        // Set before the join, so a worker busy with a request leaves its loop afterwards; the
        // join keeps the members alive until then.
        stopping = true;
        listener.Close();
        worker.join();
    }
    std::string Url() const { return listener.Url(); }
    // The body of the last request that carried `field`.
    std::string LastBodyWith(const std::string& field) {
        std::lock_guard<std::mutex> lock(mutex);
        // Newest first; an empty string means no stored body matched.
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
            if (it->find(field + "=") != std::string::npos) return *it;
        return {};
    }

private:
    void Serve() {
        while (!stopping) {
            int client = accept(listener.socket, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[65536];
            size_t need = std::string::npos;
            while (need == std::string::npos || request.size() < need) {
                ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
                const size_t end = request.find("\r\n\r\n");
                if (need == std::string::npos && end != std::string::npos) {
                    const size_t length = request.find("Content-Length: ");
                    // Total bytes expected: with the blank line at offset 100 and a Content-Length
                    // of 20, 100 + 4 + 20 = 124. Without that header the body counts as empty.
                    need = end + 4 + (length < end ? std::stoul(request.substr(length + 16)) : 0);
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                bodies.push_back(request.substr(std::min(request.size(), request.find("\r\n\r\n") + 4)));
            }
            // Runs on the worker thread with the mutex released, so the callback may itself call
            // LastBodyWith and find this request's body.
            const auto [status, body] = answer(request.substr(0, request.find("\r\n")));
            const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                      " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                      body;
            ssize_t written = write(client, reply.data(), reply.size());
            (void)written;
            close(client);
        }
    }
    Answer answer;
    LoopbackListener listener;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::thread worker;
};
