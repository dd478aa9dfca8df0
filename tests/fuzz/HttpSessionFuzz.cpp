// Whole byte streams from one client, pipelined requests and all, through
// the server's real connection code and service: every stream is answered
// with well-formed HTTP replies and then closed, never a crash or a hang.
// The connection is one end of a socket pair, so no port is opened; the
// client's end is closed for sending once the bytes are written, and the
// loop runs until the session has answered everything and is gone. Every
// thread (the log's, the service's writer and worker) ends with the input.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "BestTimeService.h"
#include "BodyBudget.h"
#include "FuzzText.h"
#include "HttpSession.h"
#include "ServerLog.h"
#include "SharedSecret.h"
#include "TrustedProxies.h"

namespace {

using namespace blockfall::server;

// The secret the corpus's signed requests were made with.
constexpr const char* SECRET = "fuzz-secret";

// Records in memory, two of them there from the start (one verified with
// a run) so that finds, the table, the page and /run/ have something to say.
class MemoryStore final : public RecordStore {
public:
    MemoryStore() {
        records[1] = Record{1, "Ada", 12.5f, false, nullptr};
        records[3] = Record{3, "Bo-b;,%", 7.25f, true, std::make_shared<const std::string>("x\x9c\x03\x00\x00\x00\x00\x01", 8)};
    }
    std::optional<Record> Find(int level) override {
        std::lock_guard lock(mutex);
        const auto found = records.find(level);
        if (found == records.end()) return std::nullopt;
        return found->second;
    }
    std::vector<Record> Records(int maxLevel) override {
        std::lock_guard lock(mutex);
        std::vector<Record> inOrder;
        for (const auto& [level, record] : records) {
            if (level >= 1 && level <= maxLevel) inOrder.push_back(record);
        }
        return inOrder;
    }
    std::shared_ptr<const std::string> FindRun(int level) override {
        std::lock_guard lock(mutex);
        const auto found = records.find(level);
        return found != records.end() && found->second.verified ? found->second.run : nullptr;
    }
    std::vector<SubmitResult> SubmitBatch(const std::vector<Record>& batch) override {
        std::lock_guard lock(mutex);
        std::vector<SubmitResult> results;
        for (const Record& record : batch) {
            // Each digest once, as the real stores take them.
            if (!record.digest.empty() && !digests.insert(record.digest).second && !record.verified) {
                results.push_back(SubmitResult::Replayed);
                continue;
            }
            const auto found = records.find(record.level);
            if (found != records.end() && !(record.time < found->second.time)) {
                results.push_back(SubmitResult::Kept);
                continue;
            }
            records[record.level] = record;
            results.push_back(SubmitResult::Stored);
        }
        return results;
    }
    bool RunHeldByAnother(const std::string& inputDigest, const std::string& holder) override {
        std::lock_guard lock(mutex);
        for (const auto& [level, record] : records)
            if (record.verified && record.inputDigest == inputDigest && record.name != holder) return true;
        return false;
    }
    bool IsSoleWriter() const override { return true; }
    bool AnswersFromMemory() const override { return true; }

private:
    std::mutex mutex;
    std::map<int, Record> records;
    std::set<std::string> digests;
};

// Writes what is left of out to fd and reads what fd has into in, without
// blocking; true when anything moved. Once out is all sent, the client's
// end is shut for sending: the server then sees the stream end.
bool PumpClient(int fd, std::string_view& out, bool& shut, std::string& in, bool& closed) {
    bool moved = false;
    while (!out.empty()) {
        const ssize_t sent = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            // The server closed first (a refused request): the rest goes nowhere.
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) out = {};
            break;
        }
        out.remove_prefix(static_cast<std::size_t>(sent));
        moved = true;
    }
    if (out.empty() && !shut) {
        ::shutdown(fd, SHUT_WR);
        shut = true;
    }
    char chunk[16384];
    while (!closed) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            in.append(chunk, static_cast<std::size_t>(got));
            moved = true;
        } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            closed = true;
        } else {
            break;
        }
    }
    return moved;
}

// Under the largest body, so a claimed length can reach both sides of it.
constexpr std::size_t BODY_BUDGET = 512 * 1024;

namespace http = boost::beast::http;

// How many replies the stream asks for, read under the session's own
// limits: one for each whole request until one closes the connection, and
// one for a request that cannot be read (then nothing more). A request cut
// off by the stream's end is not answered. A head that never ends may be
// either: Beast reads a bad request line at once when it arrives in one
// piece, and waits for the head's end when it comes in several.
struct Expected {
    std::size_t replies = 0;
    bool oneMore = false;  // One more reply may come.
};

Expected ExpectedReplies(std::string_view rest) {
    std::size_t replies = 0;
    while (!rest.empty()) {
        const std::size_t headEnd = rest.find("\r\n\r\n");
        const bool headEnds = headEnd != std::string_view::npos;
        http::request_parser<http::string_body> parser;
        parser.eager(true);
        parser.header_limit(HttpSession::MAX_HEADER_BYTES);
        parser.body_limit(HttpSession::MAX_RUN_BODY_BYTES);
        boost::beast::error_code error;
        bool limited = false;
        while (!parser.is_done()) {
            // The head alone first, as the session reads it: its limits
            // then apply to the first chunk header too.
            const std::size_t offered = !parser.is_header_done() && headEnds ? std::min(rest.size(), headEnd + 4) : rest.size();
            const std::size_t used = parser.put(boost::asio::buffer(rest.data(), offered), error);
            // A whole head Beast cannot judge alone (a request line too
            // short for its version): whether it is refused or waited on
            // depends on how the bytes arrive, as for a head that never ends.
            if (error == http::error::need_more && used == 0 && offered < rest.size()) return {replies, true};
            rest.remove_prefix(used);
            if (error == http::error::need_more) {
                if (used == 0) return {replies};  // the stream ends inside it
                error = {};
                continue;
            }
            if (error && !parser.is_header_done() && !headEnds) return {replies, true};
            if (error) return {replies + 1};
            if (parser.is_header_done() && !limited) {
                limited = true;
                const std::string_view target(parser.get().target().data(), parser.get().target().size());
                const std::string_view path = target.substr(0, target.find('?'));
                if (path != BestTimeService::ADD_PATH && path != BestTimeService::REPLACE_PATH) {
                    if (parser.content_length() && *parser.content_length() > HttpSession::MAX_BODY_BYTES) return {replies + 1};
                    parser.body_limit(HttpSession::MAX_BODY_BYTES);
                } else {
                    // An upload the body budget cannot hold is refused before
                    // its body (a chunked one reserves the largest body).
                    const std::size_t announced = parser.content_length() ? static_cast<std::size_t>(*parser.content_length())
                                                  : parser.chunked()      ? HttpSession::MAX_RUN_BODY_BYTES
                                                                          : 0;
                    if (announced > HttpSession::MAX_BODY_BYTES && announced > BODY_BUDGET) return {replies + 1};
                }
            }
            if (used == 0 && !parser.is_done()) return {replies};
        }
        ++replies;
        if (!parser.get().keep_alive()) return {replies};
    }
    return {replies};
}

// Every byte the server sent is whole replies, as many as the stream asked
// for, and none follows one that said it closes the connection.
void CheckReplies(const std::string& bytes, Expected expected) {
    std::string_view rest(bytes);
    bool closing = false;
    std::size_t replies = 0;
    while (!rest.empty()) {
        FUZZ_CHECK(!closing, "nothing follows a reply that closes the connection");
        http::response_parser<http::string_body> parser;
        parser.eager(true);
        parser.body_limit(64 * 1024 * 1024);
        boost::beast::error_code error;
        const std::size_t used = parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
        FUZZ_CHECK(!error && parser.is_done(), "every reply is a whole HTTP reply");
        const int status = parser.get().result_int();
        FUZZ_CHECK(status >= 200 && status < 600, "a reply has a final status");
        closing = !parser.get().keep_alive();
        rest.remove_prefix(used);
        ++replies;
    }
    const bool answered = replies == expected.replies || (expected.oneMore && replies == expected.replies + 1);
    if (!answered) std::fprintf(stderr, "%zu replies to %zu requests:\n%s\n", replies, expected.replies, bytes.c_str());
    FUZZ_CHECK(answered, "each request is answered once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);

    // The request lines are formatted as they are in the server; the
    // text goes nowhere.
    const int logFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string bytes;
    {
        ServerLog log(logFd);
        MemoryStore store;
        BestTimeService service(store, *SharedSecret::FromText(SECRET), 50, 1, log);
        boost::asio::io_context context;
        HttpSession::Socket socket(context.get_executor());
        socket.assign(boost::asio::ip::tcp::v4(), fds[0]);
        // The head timeout never fires: every input ends in the stream's end.
        // The body budget is under the largest body, so a claimed length
        // can reach both sides of it; the peer is a trusted proxy, so
        // X-Forwarded-For is read.
        auto shared = std::make_shared<HttpSession::Shared>();
        shared->headTimeout = std::chrono::milliseconds(60'000);
        shared->bodies = BodyBudget::Make(BODY_BUDGET);
        const auto peer = boost::asio::ip::make_address("127.0.0.1");
        shared->proxies = TrustedProxies({peer});
        auto session = std::make_shared<HttpSession>(std::move(socket), service, log, nullptr, peer, shared);
        std::weak_ptr<HttpSession> alive = session;
        session->Start();
        session.reset();

        // Replies from the writer thread come back through the loop, so
        // the loop keeps waiting for them while the session lives.
        auto guard = boost::asio::make_work_guard(context);
        std::string_view out(reinterpret_cast<const char*>(data), size);
        bool shut = false, closed = false;
        while (!alive.expired() || !closed) {
            const bool moved = PumpClient(fds[1], out, shut, bytes, closed);
            if (context.poll() == 0 && !moved) context.run_one_for(std::chrono::milliseconds(1));
        }
        service.Stop();
        log.Flush();
    }
    ::close(fds[1]);
    ::close(logFd);
    CheckReplies(bytes, ExpectedReplies(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
