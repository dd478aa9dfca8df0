// blockfall-load: a load generator that speaks the game's find and add
// requests over keep-alive connections and keeps the latencies of finds and
// writes apart (wrk reports one distribution for all requests). Each
// connection owns one level for its writes and sends it ever better times,
// so every write is a real one and must be answered "ok".
//   blockfall-load --port N --secret-file FILE [--connections 64] [--threads 4]
//                  [--seconds 10] [--write-every K] [--write-levels-from L]
//                  [--fresh 1] [--trickle N] [--trickle-addresses K]
// --write-every 0: finds only; 1: writes only; 20: one write in 20 (5%).
// Connection c writes level L + c (default 101), so runs that should each
// write for real give each other room (the server needs --max-level).
// --fresh 1: every request on a connection of its own (as a crowd of
// players that each send one find), a refused one counted and tried again.
// --trickle N: N more connections, from K addresses 127.0.0.2 on (1), each
// sending its request head a line every half second and never finishing it,
// connecting again whenever the server closes one.
#include "common/Md5.h"
#include "common/UrlText.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net = boost::asio;
using net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

struct Settings {
    unsigned short port = 18080;
    std::string secret;
    int connections = 64;
    int threads = 4;
    double seconds = 10.0;
    int writeEvery = 0;
    int firstWriteLevel = 101;  // Writes use levels from here on, one per connection.
    bool fresh = false;
    int trickle = 0;
    int trickleAddresses = 1;
};

// One per thread, so the connections of a loop add to it without a lock, and main merges them
// after the joins. Every complete answer adds a latency, even one that also counts as a bad status
// or body.
struct Tally {
    std::vector<std::uint32_t> findMicros;
    std::vector<std::uint32_t> writeMicros;
    std::uint64_t connectErrors = 0;
    std::uint64_t socketErrors = 0;
    std::uint64_t badStatus = 0;
    std::uint64_t badBody = 0;
};

std::string Post(const char* target, const std::string& body, bool close = false) {
    return std::string("POST ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (close ? "Connection: close\r\n" : "") +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(net::io_context& loop, const Settings& settings, int index, Clock::time_point end, Tally& tally)
        : socket(loop), settings(settings), index(index), end(end), tally(tally) {
        const std::string level = std::to_string(1 + index % 20);
        findRequest = Post("/zarvel/find_time.php?",
                           common::FormEncode({{"levelPost", level}, {"hashPost", common::Md5Hex(level + settings.secret)}}),
                           settings.fresh);
    }

    void Start() {
        const tcp::endpoint server(net::ip::make_address("127.0.0.1"), settings.port);
        socket.async_connect(server, [self = shared_from_this()](boost::system::error_code error) {
            if (error) {
                ++self->tally.connectErrors;
                if (self->settings.fresh) self->Again();
                return;
            }
            self->socket.set_option(tcp::no_delay(true));
            self->Next();
        });
    }

private:
    void Next() {
        if (Clock::now() >= end) return;
        ++sent;
        isWrite = settings.writeEvery > 0 && sent % static_cast<std::uint64_t>(settings.writeEvery) == 0;
        if (isWrite) {
            // Strictly better each time: 0.1 s less than the last.
            char timeText[32];
            std::snprintf(timeText, sizeof timeText, "%.7g", 99999.9 - 0.1 * static_cast<double>(writes++));
            // Named for its level: the server takes each name and time once,
            // and every round writes levels of its own.
            const std::string level = std::to_string(settings.firstWriteLevel + index);
            const std::string name = "W" + level;
            request = Post("/zarvel/add_time.php?",
                           common::FormEncode({{"levelPost", level},
                                               {"namePost", name},
                                               {"timePost", timeText},
                                               {"hashPost", common::Md5Hex(name + timeText + settings.secret)}}));
        }
        started = Clock::now();
        net::async_write(socket, net::buffer(isWrite ? request : findRequest),
                         [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                             if (error) return self->Fail();
                             self->Read();
                         });
    }

    void Read() {
        socket.async_read_some(net::buffer(chunk), [self = shared_from_this()](boost::system::error_code error, std::size_t n) {
            if (error) return self->Fail();
            self->received.append(self->chunk.data(), n);
            const std::size_t headEnd = self->received.find("\r\n\r\n");
            if (headEnd == std::string::npos) return self->Read();
            const std::size_t lengthAt = self->received.find("Content-Length: ");
            const std::size_t length = lengthAt < headEnd ? std::strtoul(self->received.c_str() + lengthAt + 16, nullptr, 10) : 0;
            if (self->received.size() < headEnd + 4 + length) return self->Read();
            self->Answered(self->received.substr(0, 12), self->received.substr(headEnd + 4, length));
            self->received.erase(0, headEnd + 4 + length);
            if (self->settings.fresh) return self->Again();
            self->Next();
        });
    }

    void Answered(const std::string& statusLine, const std::string& body) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
        (isWrite ? tally.writeMicros : tally.findMicros).push_back(static_cast<std::uint32_t>(micros));
        if (statusLine != "HTTP/1.1 200") {
            ++tally.badStatus;
        } else if (isWrite ? body != "ok" : body.empty() || body == "error") {
            ++tally.badBody;
        }
    }

    void Fail() {
        if (Clock::now() < end) ++tally.socketErrors;
        if (settings.fresh) Again();
    }

    // The next request on a new connection.
    void Again() {
        boost::system::error_code ignored;
        socket.close(ignored);
        received.clear();
        if (Clock::now() < end) Start();
    }

    tcp::socket socket;
    const Settings& settings;
    const int index;
    const Clock::time_point end;
    Tally& tally;
    std::string findRequest;
    std::string request;
    std::string received;
    std::array<char, 4096> chunk{};
    std::uint64_t sent = 0;
    std::uint64_t writes = 0;
    bool isWrite = false;
    Clock::time_point started;
};

// A client that holds a connection by sending its head a line at a time and
// never its end.
class Trickler : public std::enable_shared_from_this<Trickler> {
public:
    Trickler(net::io_context& loop, const Settings& settings, int index, Clock::time_point end)
        : socket(loop), timer(loop), settings(settings), index(index), end(end) {}

    void Start() {
        if (Clock::now() >= end) return;
        boost::system::error_code error;
        socket.close(error);
        socket.open(tcp::v4(), error);
        const auto from =
            net::ip::make_address_v4("127.0.0.2").to_uint() + static_cast<unsigned>(index % settings.trickleAddresses);
        socket.bind(tcp::endpoint(net::ip::address_v4(from), 0), error);
        if (error) return Later();
        line = "POST /zarvel/find_time.php? HTTP/1.1\r\n";
        socket.async_connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), settings.port),
                             [self = shared_from_this()](boost::system::error_code error) {
                                 if (error) return self->Later();
                                 self->Send();
                                 self->Watch();
                             });
    }

private:
    void Send() {
        net::async_write(socket, net::buffer(line), [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            if (error) return;  // Watch sees the close.
            self->line = "X-Trickle: 1\r\n";
            self->timer.expires_after(std::chrono::milliseconds(500));
            self->timer.async_wait([self](boost::system::error_code error) {
                if (error) return;
                if (Clock::now() < self->end) return self->Send();
                boost::system::error_code ignored;
                self->socket.close(ignored);
            });
        });
    }

    // Whatever the server says (a 503, or nothing before it closes), the
    // connection is over: make another.
    void Watch() {
        socket.async_read_some(net::buffer(chunk), [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            if (!error) return self->Watch();
            self->timer.cancel();
            self->Later();
        });
    }

    void Later() {
        if (Clock::now() >= end) return;
        auto self = shared_from_this();
        auto retry = std::make_shared<net::steady_timer>(socket.get_executor());
        retry->expires_after(std::chrono::milliseconds(100));
        retry->async_wait([self, retry](boost::system::error_code) { self->Start(); });
    }

    tcp::socket socket;
    net::steady_timer timer;
    const Settings& settings;
    const int index;
    const Clock::time_point end;
    std::string line;
    std::array<char, 1024> chunk{};
};

// Reorders the samples in place, which finds one rank without a full sort. For 10 samples and a
// fraction of 0.50 the index is 5, the sixth smallest; the min keeps a fraction of 1 inside the
// vector. Turns microseconds into milliseconds.
double Percentile(std::vector<std::uint32_t>& micros, double fraction) {
    if (micros.empty()) return 0.0;
    const std::size_t at = std::min(micros.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(micros.size())));
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(at), micros.end());
    return micros[at] / 1000.0;
}

void Report(const char* what, std::vector<std::uint32_t>& micros, double seconds) {
    if (micros.empty()) return;
    const double p50 = Percentile(micros, 0.50);
    const double p90 = Percentile(micros, 0.90);
    const double p99 = Percentile(micros, 0.99);
    const double max = *std::max_element(micros.begin(), micros.end()) / 1000.0;
    std::printf("%-7s %10zu requests %11.0f/s   p50 %.3f ms  p90 %.3f ms  p99 %.3f ms  max %.3f ms\n", what, micros.size(),
                static_cast<double>(micros.size()) / seconds, p50, p90, p99, max);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    std::string secretFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--port") settings.port = static_cast<unsigned short>(std::atoi(value));
        else if (flag == "--secret-file") secretFile = value;
        else if (flag == "--connections") settings.connections = std::max(1, std::atoi(value));
        else if (flag == "--threads") settings.threads = std::max(1, std::atoi(value));
        else if (flag == "--seconds") settings.seconds = std::atof(value);
        else if (flag == "--write-every") settings.writeEvery = std::max(0, std::atoi(value));
        else if (flag == "--write-levels-from") settings.firstWriteLevel = std::max(1, std::atoi(value));
        else if (flag == "--fresh") settings.fresh = std::atoi(value) != 0;
        else if (flag == "--trickle") settings.trickle = std::max(0, std::atoi(value));
        else if (flag == "--trickle-addresses") settings.trickleAddresses = std::clamp(std::atoi(value), 1, 250);
        else {
            std::fprintf(stderr, "blockfall-load: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    std::ifstream in(secretFile);
    std::getline(in, settings.secret);
    if (settings.secret.empty()) {
        std::fprintf(stderr, "blockfall-load: no secret (--secret-file)\n");
        return 2;
    }

    std::vector<std::unique_ptr<net::io_context>> loops;
    std::vector<Tally> tallies(static_cast<std::size_t>(settings.threads));
    for (int t = 0; t < settings.threads; ++t) loops.push_back(std::make_unique<net::io_context>(1));
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.seconds));
    for (int c = 0; c < settings.connections; ++c) {
        const auto t = static_cast<std::size_t>(c % settings.threads);
        std::make_shared<Connection>(*loops[t], settings, c, end, tallies[t])->Start();
    }
    for (int c = 0; c < settings.trickle; ++c) {
        std::make_shared<Trickler>(*loops[static_cast<std::size_t>(c % settings.threads)], settings, c, end)->Start();
    }
    std::vector<std::thread> threads;
    for (auto& loop : loops) threads.emplace_back([&loop] { loop->run(); });
    for (auto& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

    Tally all;
    for (Tally& tally : tallies) {
        all.findMicros.insert(all.findMicros.end(), tally.findMicros.begin(), tally.findMicros.end());
        all.writeMicros.insert(all.writeMicros.end(), tally.writeMicros.begin(), tally.writeMicros.end());
        all.connectErrors += tally.connectErrors;
        all.socketErrors += tally.socketErrors;
        all.badStatus += tally.badStatus;
        all.badBody += tally.badBody;
    }
    Report("finds", all.findMicros, seconds);
    Report("writes", all.writeMicros, seconds);
    std::printf("total   %10zu requests %11.0f/s\n", all.findMicros.size() + all.writeMicros.size(),
                static_cast<double>(all.findMicros.size() + all.writeMicros.size()) / seconds);
    if (settings.writeEvery == 0) {
        std::printf(
            "served  %10zu finds answered 200 of %zu tried\n",
            all.findMicros.size() - static_cast<std::size_t>(std::min<std::uint64_t>(all.badStatus, all.findMicros.size())),
            all.findMicros.size() + static_cast<std::size_t>(all.socketErrors + all.connectErrors));
    }
    std::printf("errors  connect %llu, socket %llu, status not 200 %llu, unexpected body %llu\n",
                static_cast<unsigned long long>(all.connectErrors), static_cast<unsigned long long>(all.socketErrors),
                static_cast<unsigned long long>(all.badStatus), static_cast<unsigned long long>(all.badBody));
    const bool clean = all.connectErrors + all.socketErrors + all.badStatus + all.badBody == 0;
    return clean ? 0 : 1;
}
