#pragma once
// Non-blocking HTTP for the game: transfers run inside libcurl (name lookups
// on its resolver threads), and their results are picked up by Poll() on the
// main thread, once a frame. Nothing here blocks the frame.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The result of one transfer, filled in by HttpClient::Poll. The caller owns
// it: dropping the last reference aborts the transfer at the next Poll.
class HttpRequest {
public:
    // The text of an unresolvable host (also a lookup that timed out).
    static constexpr const char* CANNOT_RESOLVE = "Cannot resolve destination host";

    bool IsDone() const { return done; }
    // Empty when a reply arrived with a status below 400. Otherwise the
    // transfer error: CANNOT_RESOLVE, libcurl's text, or for a status of
    // 400 and above libcurl's "The requested URL returned error: N".
    const std::string& Error() const { return error; }
    // The HTTP status; 0 when no reply arrived.
    long Status() const { return status; }
    // The reply body, as received (also for a status of 400 and above).
    const std::string& Text() const { return text; }

private:
    friend class HttpClient;
    bool done = false;
    std::string error;
    long status = 0;
    std::string text;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // What happens to a transfer whose request nobody holds any more.
    enum class WhenDropped {
        Abort,   // it ends at the next Poll: nobody wants the reply
        Finish,  // it is still sent and runs to its end (or its time-out),
                 // its reply discarded: for sends whose effect is on the
                 // server, such as an upload started as its scene ends
    };

    // Starts a POST of an application/x-www-form-urlencoded body made of the
    // fields in order; names and values are escaped here (common::UrlEscape).
    std::shared_ptr<HttpRequest> PostForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                                          WhenDropped whenDropped = WhenDropped::Abort);

    // Starts a GET; a reply longer than `maxBytes` ends with TOO_LARGE.
    std::shared_ptr<HttpRequest> Get(const std::string& url, std::size_t maxBytes);

    // Advances every transfer without blocking, completes those that ended
    // and drops those whose request nobody holds any more. Main thread only.
    void Poll();

    // Blocks until every transfer has ended or `maxMilliseconds` have passed,
    // then polls. A headless run calls it each frame so that a reply lands in
    // the same frame whatever the network's speed: runs stay repeatable.
    void Settle(int maxMilliseconds);

    // Ends every transfer now; requests still held end with an error.
    void AbortAll();

    // Transfers not yet completed or dropped.
    std::size_t ActiveCount() const { return transfers.size(); }

    // Milliseconds; a transfer that exceeds either ends with an error.
    void SetTimeouts(long connectMilliseconds, long totalMilliseconds);

    // A reply body longer than this ends its transfer with TOO_LARGE, so a
    // broken or hostile server cannot grow the game's memory. The game's
    // replies are a few bytes (a find) to a few kilobytes (the table).
    static constexpr std::size_t DEFAULT_MAX_REPLY_BYTES = 64 * 1024;
    static constexpr const char* TOO_LARGE = "Reply too large";
    void SetMaxReplyBytes(std::size_t bytes) { maxReplyBytes = bytes; }

private:
    struct Transfer;
    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* transfer);
    void Remove(Transfer& transfer);
    // A POST of `body`, or a GET without one.
    std::shared_ptr<HttpRequest> Start(const std::string& url, const std::string* body, std::size_t maxBytes,
                                       WhenDropped whenDropped);

    void* multi = nullptr;  // CURLM*, kept out of this header
    std::vector<std::unique_ptr<Transfer>> transfers;
    long connectTimeout = 5000;
    long totalTimeout = 10000;
    std::size_t maxReplyBytes = DEFAULT_MAX_REPLY_BYTES;
};

}  // namespace engine
